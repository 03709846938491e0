#include "core/Crypto/VaultKey.h"

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

VaultKey::VaultKey(const PEM::PublicKey& publicKey, const PEM::PrivateKey& privateKey, const KeyEncryptionKey& kek,
    const ContentEncryptionKey& cek, const Nonce& kekIv)
    : VaultKey(publicKey, encrypt(kek, privateKey, kekIv), PEM::encrypt(publicKey, cek))
{
}

VaultKey VaultKey::fromJson(const QJsonObject& object)
{
    return VaultKey(json::field<PEM::PublicKey>(object, QStringLiteral("publicKey")),
        json::field<GCMObject<PEM::PrivateKey>>(object, QStringLiteral("privateKey")),
        json::field<Encrypted<ContentEncryptionKey>>(object, QStringLiteral("CEK")));
}

QJsonObject VaultKey::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("publicKey"), m_publicKey);
    json::put(object, QStringLiteral("privateKey"), m_privateKey);
    json::put(object, QStringLiteral("CEK"), m_cek);
    return object;
}

} // namespace quillmar
