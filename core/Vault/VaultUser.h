#pragma once

#include <initializer_list>
#include <optional>

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "base/EnumTable.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/UserProtocol.h"

namespace quillmar {

// One user of one vault item (its owner or someone it was shared with) and that user's rights on it.
// Two entries for the same user with different rights are different values with the same hash.
class VaultUser {
public:
    // The named levels the sharing screens offer; their raw values are in the table below.
    enum class PermissionLevel {
        dunked,
        user,
        viewer,
        editor,
        admin,
        owner,
    };

    // A user's rights as a set of bits over an unsigned 32-bit value. Any value is accepted on the
    // wire, named or not; `owner` is all 31 low bits, and is the only set that holds `delete_` and
    // `transfer` among the levels.
    class PermissionOptions {
    public:
        static const PermissionOptions dunked;
        static const PermissionOptions use;
        static const PermissionOptions view;
        static const PermissionOptions edit;
        static const PermissionOptions share;
        static const PermissionOptions delete_; // `delete` is a C++ keyword
        static const PermissionOptions transfer;
        static const PermissionOptions owner;

        constexpr PermissionOptions() = default;
        constexpr explicit PermissionOptions(quint32 rawValue)
            : m_rawValue(rawValue)
        {
        }
        // The union of the listed options: `{use, view}` holds 3.
        constexpr PermissionOptions(std::initializer_list<PermissionOptions> options)
        {
            for (const PermissionOptions& option : options) {
                m_rawValue |= option.m_rawValue;
            }
        }

        constexpr quint32 rawValue() const { return m_rawValue; }

        constexpr bool isEmpty() const { return m_rawValue == 0; }
        // True when every bit of `member` is set.
        constexpr bool contains(PermissionOptions member) const { return member.isSubsetOf(*this); }
        constexpr bool isSubsetOf(PermissionOptions other) const { return (m_rawValue & ~other.m_rawValue) == 0; }
        constexpr bool isSupersetOf(PermissionOptions other) const { return other.isSubsetOf(*this); }
        constexpr bool isDisjointWith(PermissionOptions other) const { return (m_rawValue & other.m_rawValue) == 0; }

        // Adds `member`; true when it was not wholly contained before.
        constexpr bool insert(PermissionOptions member)
        {
            const bool inserted = !contains(member);
            m_rawValue |= member.m_rawValue;
            return inserted;
        }
        // Removes `member`; the bits of it that were set, or none when none were.
        constexpr std::optional<PermissionOptions> remove(PermissionOptions member)
        {
            const PermissionOptions removed = *this & member;
            m_rawValue &= ~member.m_rawValue;
            return removed.isEmpty() ? std::nullopt : std::optional(removed);
        }
        // Adds `member`; the bits of it that were already set, or none when none were.
        constexpr std::optional<PermissionOptions> update(PermissionOptions member)
        {
            const PermissionOptions present = *this & member;
            m_rawValue |= member.m_rawValue;
            return present.isEmpty() ? std::nullopt : std::optional(present);
        }

        friend constexpr PermissionOptions operator|(PermissionOptions a, PermissionOptions b)
        {
            return PermissionOptions(a.m_rawValue | b.m_rawValue);
        }
        friend constexpr PermissionOptions operator&(PermissionOptions a, PermissionOptions b)
        {
            return PermissionOptions(a.m_rawValue & b.m_rawValue);
        }
        friend constexpr PermissionOptions operator^(PermissionOptions a, PermissionOptions b)
        {
            return PermissionOptions(a.m_rawValue ^ b.m_rawValue);
        }
        // The bits of `a` that are not in `b`.
        friend constexpr PermissionOptions operator-(PermissionOptions a, PermissionOptions b)
        {
            return PermissionOptions(a.m_rawValue & ~b.m_rawValue);
        }
        constexpr PermissionOptions& operator|=(PermissionOptions other) { return *this = *this | other; }
        constexpr PermissionOptions& operator&=(PermissionOptions other) { return *this = *this & other; }
        constexpr PermissionOptions& operator^=(PermissionOptions other) { return *this = *this ^ other; }
        constexpr PermissionOptions& operator-=(PermissionOptions other) { return *this = *this - other; }

        friend constexpr bool operator==(PermissionOptions, PermissionOptions) = default;

        // Every set but `owner` counts as shared with the user, the empty set included.
        bool isShared() const;
        // The level whose options are exactly this set; `dunked` for every unnamed set.
        PermissionLevel level() const;
        // "Admin", "Delete", … by exact value; "Unknown " and the decimal value for any other.
        QString description() const;

        // The bare number.
        static PermissionOptions fromJsonValue(const QJsonValue& value);
        QJsonValue toJsonValue() const;

    private:
        quint32 m_rawValue = 0;
    };

    static PermissionOptions permissionOption(PermissionLevel level);
    static QString description(PermissionLevel level);

    VaultUser(UserId userId, QString email, QString name, PermissionOptions permission);

    const UserId& id() const { return m_userId; }
    const UserId& userId() const { return m_userId; }
    const QString& email() const { return m_email; }
    const QString& name() const { return m_name; }
    PermissionOptions permission() const { return m_permission; }
    void setPermission(PermissionOptions permission) { m_permission = permission; }

    // "id: <upper-case UUID>, email: …, name: …, permission: …".
    QString description() const;

    static VaultUser fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const VaultUser&, const VaultUser&) = default;

private:
    UserId m_userId;
    QString m_email;
    QString m_name;
    PermissionOptions m_permission;
};

inline constexpr VaultUser::PermissionOptions VaultUser::PermissionOptions::dunked(0);
inline constexpr VaultUser::PermissionOptions VaultUser::PermissionOptions::use(1);
inline constexpr VaultUser::PermissionOptions VaultUser::PermissionOptions::view(2);
inline constexpr VaultUser::PermissionOptions VaultUser::PermissionOptions::edit(4);
inline constexpr VaultUser::PermissionOptions VaultUser::PermissionOptions::share(8);
inline constexpr VaultUser::PermissionOptions VaultUser::PermissionOptions::delete_(16);
inline constexpr VaultUser::PermissionOptions VaultUser::PermissionOptions::transfer(32);
inline constexpr VaultUser::PermissionOptions VaultUser::PermissionOptions::owner(0x7FFFFFFF);

static_assert(UserProtocol<VaultUser>);

inline size_t qHash(VaultUser::PermissionOptions options, size_t seed = 0) noexcept
{
    return ::qHash(options.rawValue(), seed);
}

// The user id alone: entries that differ only in their rights land in the same bucket.
inline size_t qHash(const VaultUser& user, size_t seed = 0) noexcept
{
    return qHash(user.userId(), seed);
}

} // namespace quillmar

// The raw values of the levels are digit patterns, not bit sets: `viewer` is 0x11 while its options
// are 3, so 3 names no level. Only the option set ever travels.
template <>
inline constexpr auto quillmar::enumTable<quillmar::VaultUser::PermissionLevel> = quillmar::makeEnumTable<
    quillmar::VaultUser::PermissionLevel, quint32>(u"PermissionLevel",
    { { quillmar::VaultUser::PermissionLevel::dunked, 0x0 }, { quillmar::VaultUser::PermissionLevel::user, 0x1 },
        { quillmar::VaultUser::PermissionLevel::viewer, 0x11 }, { quillmar::VaultUser::PermissionLevel::editor, 0x111 },
        { quillmar::VaultUser::PermissionLevel::admin, 0x1111 },
        { quillmar::VaultUser::PermissionLevel::owner, 0x7FFFFFFF } });

template <> struct std::hash<quillmar::VaultUser::PermissionOptions> {
    size_t operator()(quillmar::VaultUser::PermissionOptions options) const noexcept { return qHash(options); }
};

template <> struct std::hash<quillmar::VaultUser> {
    size_t operator()(const quillmar::VaultUser& user) const noexcept { return qHash(user); }
};
