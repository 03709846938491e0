#include "core/KeyDevices/CachedKeyData.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

CachedKeyData CachedKeyData::fromVaultKey(const UserId& userId, const std::optional<SerialNumber>& serialNumber,
    const std::optional<EncryptionKey>& encryptionKey, const GCMObject<KeyEncryptionKey>& sealedKEK)
{
    if (!encryptionKey || !serialNumber) {
        throw CachedKeyDataError(CachedKeyDataError::Code::userIsNotKey);
    }
    return CachedKeyData { decrypt(*encryptionKey, sealedKEK), *serialNumber, userId };
}

CachedKeyData CachedKeyData::fromJson(const QJsonObject& object)
{
    return CachedKeyData { json::field<KeyEncryptionKey>(object, QStringLiteral("KEK")),
        json::field<SerialNumber>(object, QStringLiteral("serialNumber")),
        json::field<UserId>(object, QStringLiteral("userId")) };
}

QJsonObject CachedKeyData::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("KEK"), KEK);
    json::put(object, QStringLiteral("serialNumber"), serialNumber);
    json::put(object, QStringLiteral("userId"), userId);
    return object;
}

} // namespace quillmar
