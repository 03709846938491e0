#include "core/Crypto/EncryptionKey.h"

#include "core/Crypto/CryptoError.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

std::optional<EncryptionKey> EncryptionKey::throwaway()
{
    // The peer is a real key pair too: random bytes are almost never a point on the curve.
    const std::optional<EllipticCurve> local = EllipticCurve::generateKeyPair();
    const std::shared_ptr<const EcdhP256> remote = EcdhP256::generate(false);
    if (!local || !remote) {
        return std::nullopt;
    }
    try {
        return local->deriveKey(remote->publicKey(), makeSalt());
    } catch (const CryptoError&) {
        return std::nullopt;
    }
}

EncryptionKey EncryptionKey::fromJson(const QJsonObject& object)
{
    return EncryptionKey(json::field<AESKey>(object, QStringLiteral("aesKey")),
        json::optionalField<Salt>(object, QStringLiteral("salt")),
        json::optionalField<EllipticCurve>(object, QStringLiteral("keyPair")));
}

QJsonObject EncryptionKey::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("aesKey"), m_aesKey);
    json::put(object, QStringLiteral("salt"), m_salt);
    json::put(object, QStringLiteral("keyPair"), m_keyPair);
    return object;
}

} // namespace quillmar
