#include "core/Crypto/EllipticCurve.h"

#include "core/Crypto/Bytes.h"
#include "core/Crypto/CryptoError.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Crypto/Pbkdf2.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

EllipticCurve::EllipticCurve(std::shared_ptr<const EcdhP256> crypto)
    : m_privateKey(crypto->privateKey())
    , m_crypto(std::move(crypto))
{
}

std::optional<EllipticCurve> EllipticCurve::fromPrivateKeyData(const QByteArray& privateKeyData)
{
    if (auto crypto = EcdhP256::fromPrivateKey(privateKeyData)) {
        return EllipticCurve(std::move(crypto));
    }
    return std::nullopt;
}

std::optional<EllipticCurve> EllipticCurve::fromPrivateKey(const QByteArray& privateKeyDer)
{
    // ECPrivateKey ::= SEQUENCE { version INTEGER (1), privateKey OCTET STRING (32 bytes), ... }
    static const QByteArray marker = QByteArray::fromHex("01010420");
    const qsizetype at = privateKeyDer.indexOf(marker);
    if (at < 0 || privateKeyDer.size() - (at + marker.size()) < EcdhP256::PrivateKeyLength) {
        return std::nullopt;
    }
    return fromPrivateKeyData(privateKeyDer.mid(at + marker.size(), EcdhP256::PrivateKeyLength));
}

std::optional<EllipticCurve> EllipticCurve::generateKeyPair()
{
    if (auto crypto = EcdhP256::generate(false)) {
        return EllipticCurve(std::move(crypto));
    }
    return std::nullopt;
}

QByteArray EllipticCurve::publicKey() const
{
    return m_crypto->publicKey();
}

std::optional<EncryptionKey> EllipticCurve::deriveKey(const QByteArray& remotePublicKey, const Salt& salt) const
{
    // Only a whole uncompressed point is taken: its X and the parity of its Y name the peer's key,
    // and the point must lie on the curve.
    if (!m_crypto || remotePublicKey.size() != EcdhP256::UncompressedPublicKeyLength
        || remotePublicKey.front() != publicKeyHeader) {
        return std::nullopt;
    }
    try {
        QByteArray secret = m_crypto->sharedSecret(remotePublicKey);
        const Bytes::WipeOnExit wipeSecret(secret);
        AESKey key(PKCS5::keyAgreementProtocolOnlyPbkdf2Md5(secret, salt.rawValue()));
        return EncryptionKey(std::move(key), salt, *this);
    } catch (const CryptoError&) {
        return std::nullopt;
    } catch (const PKCS5::PBKDF2Error&) {
        return std::nullopt;
    }
}

EllipticCurve EllipticCurve::fromJsonValue(const QJsonValue& value)
{
    if (auto curve = fromPrivateKeyData(json::decode<QByteArray>(value))) {
        return *curve;
    }
    throw DecodingError::dataCorrupted({}, QStringLiteral("Failed to decode private key"));
}

QJsonValue EllipticCurve::toJsonValue() const
{
    return json::encode(m_privateKey);
}

} // namespace quillmar
