#include "core/VaultWeb/VaultRequests.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

GetVaultKeyRequest GetVaultKeyRequest::fromJson(const QJsonObject& object)
{
    return {json::field<UserId>(object, QStringLiteral("userId")),
        json::field<SerialNumber>(object, QStringLiteral("keyId")),
        json::optionalField<LoginId>(object, QStringLiteral("loginId")),
        json::optionalField<LockId>(object, QStringLiteral("lockId"))};
}

QJsonObject GetVaultKeyRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("userId"), userId);
    json::put(object, QStringLiteral("keyId"), keyId);
    json::put(object, QStringLiteral("loginId"), loginId);
    json::put(object, QStringLiteral("lockId"), lockId);
    return object;
}

GetVaultPublicKeyResponse GetVaultPublicKeyResponse::fromJson(const QJsonObject& object)
{
    return {json::field<PEM::PublicKey>(object, QStringLiteral("rsaPublicKey")),
        json::optionalField<QByteArray>(object, QStringLiteral("signedKey"))};
}

QJsonObject GetVaultPublicKeyResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("rsaPublicKey"), rsaPublicKey);
    json::put(object, QStringLiteral("signedKey"), signedKey);
    return object;
}

GetVaultPublicKeyRequest GetVaultPublicKeyRequest::fromJson(const QJsonObject& object)
{
    return {json::field<UserId>(object, QStringLiteral("userId"))};
}

QJsonObject GetVaultPublicKeyRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("userId"), userId);
    return object;
}

VaultObjectsRequest VaultObjectsRequest::fromJson(const QJsonObject& object)
{
    return {json::field<VaultSessionId>(object, QStringLiteral("token")),
        json::field<UserId>(object, QStringLiteral("userId")),
        json::field<QList<RawVaultObject>>(object, QStringLiteral("vaultObjects"))};
}

QJsonObject VaultObjectsRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("token"), token);
    json::put(object, QStringLiteral("userId"), userId);
    json::put(object, QStringLiteral("vaultObjects"), vaultObjects);
    return object;
}

DeleteVaultObjectsRequest DeleteVaultObjectsRequest::fromJson(const QJsonObject& object)
{
    return {json::field<VaultSessionId>(object, QStringLiteral("token")),
        json::field<UserId>(object, QStringLiteral("userId")),
        json::field<QList<VaultObjectId>>(object, QStringLiteral("credIds"))};
}

QJsonObject DeleteVaultObjectsRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("token"), token);
    json::put(object, QStringLiteral("userId"), userId);
    json::put(object, QStringLiteral("credIds"), credIds);
    return object;
}

DropVaultObjectRequest DropVaultObjectRequest::fromJson(const QJsonObject& object)
{
    return {json::field<VaultSessionId>(object, QStringLiteral("token")),
        json::field<UserId>(object, QStringLiteral("userId")),
        json::field<VaultObjectId>(object, QStringLiteral("credId"))};
}

QJsonObject DropVaultObjectRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("token"), token);
    json::put(object, QStringLiteral("userId"), userId);
    json::put(object, QStringLiteral("credId"), credId);
    return object;
}

VaultStatusRequest VaultStatusRequest::fromJson(const QJsonObject& object)
{
    return {json::field<QList<VaultSessionId>>(object, QStringLiteral("sessions"))};
}

QJsonObject VaultStatusRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("sessions"), sessions);
    return object;
}

VaultStatusResponse VaultStatusResponse::fromJson(const QJsonObject& object)
{
    return {json::field<QList<VaultState>>(object, QStringLiteral("vaultStates"))};
}

VaultObjectIdsResponse VaultObjectIdsResponse::fromJson(const QJsonObject& object)
{
    return {json::field<QList<VaultObjectId>>(object, QStringLiteral("credIds"))};
}

QJsonObject VaultObjectIdsResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("credIds"), credIds);
    return object;
}

GetVaultKeyResponse GetVaultKeyResponse::fromJson(const QJsonObject& object)
{
    return {json::field<GCMObject<KeyEncryptionKey>>(object, QStringLiteral("KEK")),
        json::field<VaultKey>(object, QStringLiteral("vaultKey"))};
}

QJsonObject GetVaultKeyResponse::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("KEK"), KEK);
    json::put(object, QStringLiteral("vaultKey"), vaultKey);
    return object;
}

AcceptShareRequest AcceptShareRequest::fromJson(const QJsonObject& object)
{
    return {json::field<UserId>(object, QStringLiteral("userId")), json::field<VaultSessionId>(object, QStringLiteral("token")),
        json::field<VaultObjectId>(object, QStringLiteral("credId")),
        json::field<SharePackage>(object, QStringLiteral("objKey"))};
}

QJsonObject AcceptShareRequest::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("userId"), userId);
    json::put(object, QStringLiteral("token"), token);
    json::put(object, QStringLiteral("credId"), credId);
    json::put(object, QStringLiteral("objKey"), sharePackage);
    return object;
}

} // namespace quillmar
