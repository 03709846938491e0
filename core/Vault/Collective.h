#pragma once

#include <optional>
#include <tuple>

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include "core/Crypto/PEM.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Vault/CollectiveId.h"
#include "core/Vault/UserProtocol.h"

namespace quillmar {

// A named set of users with whom items are shared in one step, as the web service describes it. The
// members come as a separate list of `Collective::User`.
class Collective {
public:
    // The group's permission as the bare number the service sends. Three values are named; any other
    // number is kept as it came, so one group with a right the service added later does not fail the
    // whole group list.
    class Permission {
    public:
        static const Permission user;
        static const Permission superAdmin;
        static const Permission admin;

        constexpr Permission() = default;
        constexpr explicit Permission(quint32 rawValue)
            : m_rawValue(rawValue)
        {
        }

        // One of the three named values, or none.
        static std::optional<Permission> fromRawValue(quint32 rawValue);
        constexpr quint32 rawValue() const { return m_rawValue; }
        bool isNamed() const { return fromRawValue(m_rawValue).has_value(); }

        // Any unsigned 32-bit number; anything else fails.
        static Permission fromJsonValue(const QJsonValue& value);
        QJsonValue toJsonValue() const;

        friend constexpr bool operator==(Permission, Permission) = default;

    private:
        quint32 m_rawValue = 0;
    };

    // A member of a group with the RSA public key that items are shared to, and the service's
    // signature over that key, which the sharing code checks before it trusts the key.
    class User {
    public:
        User() = default;
        User(UserId userId, QString name, QString email, std::optional<PEM::PublicKey> publicKey = std::nullopt,
            std::optional<QByteArray> signedKey = std::nullopt)
            : m_userId(std::move(userId))
            , m_name(std::move(name))
            , m_email(std::move(email))
            , m_publicKey(std::move(publicKey))
            , m_signedKey(std::move(signedKey))
        {
        }

        const UserId& id() const { return m_userId; }
        const UserId& userId() const { return m_userId; }
        const QString& name() const { return m_name; }
        const QString& email() const { return m_email; }
        const std::optional<PEM::PublicKey>& publicKey() const { return m_publicKey; }
        const std::optional<QByteArray>& signedKey() const { return m_signedKey; }

        static constexpr auto fields()
        {
            return std::tuple { json::Field { u"userId", &User::m_userId }, json::Field { u"name", &User::m_name },
                json::Field { u"email", &User::m_email }, json::Field { u"publicKey", &User::m_publicKey },
                json::Field { u"signedKey", &User::m_signedKey } };
        }

        friend bool operator==(const User&, const User&) = default;

    private:
        UserId m_userId;
        QString m_name;
        QString m_email;
        std::optional<PEM::PublicKey> m_publicKey;
        std::optional<QByteArray> m_signedKey;
    };

    QString name;
    Permission permissions;
    CollectiveId groupId;

    const CollectiveId& id() const { return groupId; }

    static constexpr auto fields()
    {
        return std::tuple { json::Field { u"name", &Collective::name },
            json::Field { u"permissions", &Collective::permissions },
            json::Field { u"groupId", &Collective::groupId } };
    }

    friend bool operator==(const Collective&, const Collective&) = default;
};

inline constexpr Collective::Permission Collective::Permission::user(0);
inline constexpr Collective::Permission Collective::Permission::superAdmin(0x3FFFFFFF);
inline constexpr Collective::Permission Collective::Permission::admin(0x7FFFFFFF);

static_assert(UserProtocol<Collective::User>);

} // namespace quillmar
