#include "app/LegacyBridge/LegacyCredentialRecords.h"

#include <QJsonArray>

#include "core/Vault/VaultObject.h"

namespace quillmar {

QJsonObject LegacyCredentialRecords::credential(const VaultObject& item, bool withSecrets)
{
    const bool hideSecrets = !withSecrets && item.is2FAEnabled();
    QJsonArray usages;
    for (const VaultUsage& usage : item.usages()) {
        if (usage.type() == VaultUsage::UsageType::credWeb) {
            usages.append(usage.rawDictionary());
        }
    }
    QJsonArray meta;
    for (const VaultMeta& entry : item.meta()) {
        if (hideSecrets && entry.type() == VaultMeta::MetaType::passwordHistory) {
            continue;
        }
        meta.append(entry.rawDictionary());
    }
    QJsonArray users;
    for (const VaultUser& user : item.users()) {
        users.append(QJsonObject {
            { QStringLiteral("userId"), user.id().uuidString() },
            { QStringLiteral("email"), user.email() },
            { QStringLiteral("name"), user.name() },
            { QStringLiteral("permission"), static_cast<qint64>(user.permission().rawValue()) },
        });
    }
    QJsonObject record {
        { QStringLiteral("type"), QStringLiteral("credBase") },
        { QStringLiteral("credId"), item.credId().uuidString() },
        { QStringLiteral("username"), item.username() },
        { QStringLiteral("usages"), usages },
        { QStringLiteral("meta"), meta },
        { QStringLiteral("users"), users },
    };
    if (!hideSecrets) {
        record.insert(QStringLiteral("password"), item.password());
    }
    return record;
}

} // namespace quillmar
