#include "app/BridgeProtocol/BridgeCredentialRecords.h"

#include <QJsonDocument>

#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Foundation/DecodingError.h"
#include "core/Vault/DecryptedVaultRawObject.h"
#include "core/Vault/ExtensionVaultResponseRawObject.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

DecryptedVaultRawObject BridgeCredentialRecords::rewritten(
    const VaultObject& item, const UserId& userId, bool keepSecrets)
{
    DecryptedVaultRawObject record
        = keepSecrets ? item.decryptedVaultRawObject() : item.decryptedVaultRawObjectWithoutPassword();
    record.setCredId(item.credId());
    record.setUserId(userId);
    QList<RawVaultUser> users;
    for (const VaultUser& user : item.users()) {
        users.append(RawVaultUser(user));
    }
    record.setUsers(users);
    QList<VaultUsage> usages;
    for (const VaultUsage& usage : record.usages()) {
        if (const CredOTPAuth* otp = usage.otpAuth()) {
            CredOTPAuth copy = *otp;
            if (!keepSecrets) {
                copy.setURI(QString());
            }
            usages.append(VaultUsage(copy));
        } else if (const CredPasskey* passkey = usage.passkey()) {
            CredPasskey copy = *passkey;
            copy.setPrivateKey(QByteArray());
            usages.append(VaultUsage(copy));
        } else if (!usage.unknown()) {
            usages.append(usage);
        }
    }
    record.setUsages(usages);
    if (!keepSecrets) {
        QList<VaultMeta> meta;
        for (const VaultMeta& entry : record.meta()) {
            if (entry.type() != VaultMeta::MetaType::passwordHistory) {
                meta.append(entry);
            }
        }
        record.setMeta(meta);
    }
    return record;
}

QJsonObject BridgeCredentialRecords::listRecord(
    const VaultObject& item, const UserId& userId, bool isGlobalChimeMFAEnabled)
{
    return ExtensionVaultResponseRawObject(isGlobalChimeMFAEnabled, rewritten(item, userId, false)).rawDictionary();
}

QJsonObject BridgeCredentialRecords::credentialRecord(const VaultObject& item, const UserId& userId)
{
    return rewritten(item, userId, true).rawDictionary();
}

std::shared_ptr<VaultSessionManager> BridgeCredentialRecords::sessionManager(User& user)
{
    return std::dynamic_pointer_cast<VaultSessionManager>(user.sessionManager());
}

QCoro::Task<> BridgeCredentialRecords::createVaultObject(
    std::shared_ptr<VaultSessionManager> manager, std::shared_ptr<VaultObject> item)
{
    auto creating = manager->createVaultObjects({ item }, false);
    QList<VaultObjectId> ids = co_await creating;
    if (!ids.contains(item->credId())) {
        // A repeated create of an item the service already held lists nothing.
        ids.append(item->credId());
    }
    try {
        auto fetching = manager->getVaultObject(ids);
        co_await fetching;
    } catch (const std::exception& error) {
        QMLogger::vault().error(u"Failed to fetch the created vault object %@", { error });
    }
}

QJsonObject BridgeCredentialRecords::payloadObject(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject()) {
        throw DecodingError::dataCorrupted({}, QStringLiteral("The given data was not a JSON object."));
    }
    return document.object();
}

QByteArray BridgeCredentialRecords::encoded(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString BridgeCredentialRecords::textField(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        throw DecodingError::keyNotFound({}, key);
    }
    if (!value.isString()) {
        throw DecodingError::typeMismatch({ key }, QStringLiteral("Expected a string."));
    }
    return value.toString();
}

std::optional<LowercaseUUID> BridgeCredentialRecords::optionalUuidField(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return uuidField(object, key);
}

LowercaseUUID BridgeCredentialRecords::uuidField(const QJsonObject& object, const QString& key)
{
    const QString text = textField(object, key);
    const std::optional<LowercaseUUID> uuid = LowercaseUUID::fromString(text);
    if (!uuid) {
        // The text itself is the extension's; it stays out of the error, which reaches the log.
        throw DecodingError::dataCorrupted({ key }, QStringLiteral("Can't convert string to UUID"));
    }
    return *uuid;
}

} // namespace quillmar
