#include "core/VaultWeb/RawVaultObject.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

RawVaultObject::RawVaultObject(
    VaultObjectId credId, QList<VaultUser> users, SharePackage objKey, GCMObject<QByteArray> encryptedData)
    : m_credId(std::move(credId))
    , m_users(std::move(users))
    , m_objKey(std::move(objKey))
    , m_encryptedData(std::move(encryptedData))
{
}

RawVaultObject RawVaultObject::fromJson(const QJsonObject& object)
{
    return RawVaultObject(json::field<VaultObjectId>(object, QStringLiteral("credId")),
        json::field<QList<VaultUser>>(object, QStringLiteral("users")),
        json::field<SharePackage>(object, QStringLiteral("objKey")),
        json::field<GCMObject<QByteArray>>(object, QStringLiteral("encryptedData")));
}

QJsonObject RawVaultObject::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("credId"), m_credId);
    json::put(object, QStringLiteral("users"), m_users);
    json::put(object, QStringLiteral("objKey"), m_objKey);
    json::put(object, QStringLiteral("encryptedData"), m_encryptedData);
    return object;
}

} // namespace quillmar
