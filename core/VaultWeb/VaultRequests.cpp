#include "core/VaultWeb/VaultRequests.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

GetVaultKeyResponse GetVaultKeyResponse::fromJson(const QJsonObject& object)
{
    return { json::field<GCMObject<KeyEncryptionKey>>(object, QStringLiteral("KEK")),
        json::field<VaultKey>(object, QStringLiteral("vaultKey")) };
}

GetVaultPublicKeyResponse GetVaultPublicKeyResponse::fromJson(const QJsonObject& object)
{
    return { json::field<PEM::PublicKey>(object, QStringLiteral("rsaPublicKey")),
        json::optionalField<QByteArray>(object, QStringLiteral("signedKey")) };
}

} // namespace quillmar
