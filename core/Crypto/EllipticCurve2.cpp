#include "core/Crypto/EllipticCurve2.h"

#include "core/Crypto/Bytes.h"
#include "core/Crypto/CryptoError.h"
#include "core/Crypto/EncryptionKey2.h"
#include "core/Crypto/Pbkdf2.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

EllipticCurve2::EllipticCurve2()
    : m_key(EcdhP256::generate(true))
{
    if (!m_key) {
        throw CryptoError(CryptoErrorCode::LibraryFailure, QStringLiteral("P-256 key generation failed."));
    }
}

EllipticCurve2::EllipticCurve2(const QByteArray& privateKey)
    : m_key(EcdhP256::fromPrivateKey(privateKey))
{
    if (privateKey.size() != EcdhP256::PrivateKeyLength) {
        throw CryptoError(
            CryptoErrorCode::IncorrectKeySize, QStringLiteral("The P-256 private key has an invalid size."));
    }
    if (!m_key) {
        throw CryptoError(CryptoErrorCode::InvalidParameter, QStringLiteral("The P-256 private key is invalid."));
    }
}

QByteArray EllipticCurve2::publicKey() const
{
    return m_key->publicKey().mid(1);
}

QByteArray EllipticCurve2::x963PublicKey() const
{
    return m_key->publicKey();
}

QByteArray EllipticCurve2::sharedSecretWithX963(const QByteArray& remotePublicKey) const
{
    if (remotePublicKey.size() != EcdhP256::UncompressedPublicKeyLength) {
        throw CryptoError(
            CryptoErrorCode::IncorrectParameterSize, QStringLiteral("The public key has an invalid size."));
    }
    if (remotePublicKey.at(0) != '\x04') {
        throw CryptoError(
            CryptoErrorCode::InvalidParameter, QStringLiteral("The public key is not an uncompressed point."));
    }
    return m_key->sharedSecret(remotePublicKey);
}

QByteArray EllipticCurve2::sharedSecret(const QByteArray& remotePublicKey) const
{
    if (remotePublicKey.size() != EcdhP256::RawPublicKeyLength) {
        throw CryptoError(
            CryptoErrorCode::IncorrectParameterSize, QStringLiteral("The public key has an invalid size."));
    }
    return m_key->sharedSecret(remotePublicKey);
}

EncryptionKey2 EllipticCurve2::deriveKey(const QByteArray& remotePublicKey, const Salt& salt) const
{
    QByteArray secret = sharedSecret(remotePublicKey);
    const Bytes::WipeOnExit wipeSecret(secret);
    return EncryptionKey2(AESKey(PKCS5::keyAgreementProtocolOnlyPbkdf2Md5(secret, salt.rawValue())), salt, *this);
}

EllipticCurve2 EllipticCurve2::fromJsonValue(const QJsonValue& value)
{
    return EllipticCurve2(json::decode<QByteArray>(value));
}

QJsonValue EllipticCurve2::toJsonValue() const
{
    return json::encode(m_key->privateKey());
}

} // namespace quillmar
