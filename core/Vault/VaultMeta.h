#pragma once

#include <variant>

#include <QJsonObject>
#include <QStringView>
#include <QList>

#include "core/Vault/ReplaceOrAppend.h"
#include "base/EnumTable.h"
#include "core/Vault/MetaFavorite.h"
#include "core/Vault/MetaFlag.h"
#include "core/Vault/MetaHistory.h"
#include "core/Vault/MetaNote.h"
#include "core/Vault/MetaTime.h"
#include "core/Vault/MetaUsageCount.h"
#include "core/Vault/PasswordHistoryItem.h"
#include "core/Vault/UsageHistoryItem.h"

namespace quillmar {

namespace vaultMetaKinds {
struct Archived {
    static constexpr QStringView Key = u"archived";
};
struct TwoFactor {
    static constexpr QStringView Key = u"enabled";
};
struct ChimeTwoFactor {
    static constexpr QStringView Key = u"enabled";
};
struct CreatedAt {
    static constexpr QStringView Key = u"createdAt";
};
struct UpdatedAt {
    static constexpr QStringView Key = u"updatedAt";
};
} // namespace vaultMetaKinds

// One metadata entry of an item, as stored in the payload's "meta": {"type": kind, "data": content}.
// An entry of a kind this client does not know is held whole and written back exactly as read.
class VaultMeta {
public:
    enum class MetaType {
        passwordHistory,
        usageHistory,
        usageCount,
        twoFactor,
        chimeTwoFactor,
        createdAt,
        updatedAt,
        favorite,
        archived,
        note,
        unknown,
    };

    using PasswordHistory = MetaHistory<PasswordHistoryItem>;
    using UsageHistory = MetaHistory<UsageHistoryItem>;
    using UsageCount = MetaUsageCount;
    using TwoFactor = MetaFlag<vaultMetaKinds::TwoFactor>;
    using ChimeTwoFactor = MetaFlag<vaultMetaKinds::ChimeTwoFactor>;
    using CreatedAt = MetaTime<vaultMetaKinds::CreatedAt>;
    using UpdatedAt = MetaTime<vaultMetaKinds::UpdatedAt>;
    using Favorite = MetaFavorite;
    using Archived = MetaFlag<vaultMetaKinds::Archived>;
    using Note = MetaNote;
    struct Unknown {
        QJsonObject dictionary;
    };

    // Decodes a stored entry; never fails.
    explicit VaultMeta(const QJsonObject& dictionary);
    template <typename Record>
    requires(!std::is_same_v<Record, QJsonObject>) VaultMeta(Record record)
        : m_value(std::move(record))
    {
    }

    MetaType type() const { return static_cast<MetaType>(m_value.index()); }
    // The dictionary to store: a known kind's record with "type" set to the kind.
    QJsonObject rawDictionary() const;

    template <typename Record> const Record* get() const { return std::get_if<Record>(&m_value); }

private:
    std::variant<PasswordHistory, UsageHistory, UsageCount, TwoFactor, ChimeTwoFactor, CreatedAt, UpdatedAt, Favorite,
        Archived, Note, Unknown>
        m_value;
};

// The first entry of the kind `Record` where it lies in `meta`, or null: for reading, without a copy.
template <typename Record> const Record* firstMetaEntry(const QList<VaultMeta>& meta)
{
    for (const VaultMeta& entry : meta) {
        if (const Record* record = entry.get<Record>()) {
            return record;
        }
    }
    return nullptr;
}

// The first entry of the kind `Record`, or none.
template <typename Record> std::optional<Record> firstMeta(const QList<VaultMeta>& meta)
{
    if (const Record* record = firstMetaEntry<Record>(meta)) {
        return *record;
    }
    return std::nullopt;
}

} // namespace quillmar

template <>
inline constexpr auto
    quillmar::enumTable<quillmar::VaultMeta::MetaType> = quillmar::makeEnumTable<quillmar::VaultMeta::MetaType,
        QStringView>(u"MetaType",
        { { quillmar::VaultMeta::MetaType::passwordHistory, u"credentialHistory", u"passwordHistory" },
            { quillmar::VaultMeta::MetaType::usageHistory, u"usageHistory", u"usageHistory" },
            { quillmar::VaultMeta::MetaType::usageCount, u"usageCount", u"usageCount" },
            { quillmar::VaultMeta::MetaType::twoFactor, u"2fa", u"twoFactor" },
            { quillmar::VaultMeta::MetaType::chimeTwoFactor, u"chimeTwoFactor", u"chimeTwoFactor" },
            { quillmar::VaultMeta::MetaType::createdAt, u"createdAt", u"createdAt" },
            { quillmar::VaultMeta::MetaType::updatedAt, u"updatedAt", u"updatedAt" },
            { quillmar::VaultMeta::MetaType::favorite, u"favorite", u"favorite" },
            { quillmar::VaultMeta::MetaType::archived, u"archived", u"archived" },
            { quillmar::VaultMeta::MetaType::note, u"note", u"note" },
            { quillmar::VaultMeta::MetaType::unknown, u"unknown", u"unknown" } });
