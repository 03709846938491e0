#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QJsonValue>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/EcdhP256.h"

namespace quillmar {

class EncryptionKey;

// The device key agreement of fobs, phone keys and this computer as a lock: a P-256 key pair whose
// ECDH secret with a peer is stretched with a salt into a 16-byte `EncryptionKey`. Reports every
// failure as an absent result. Encodes as its 32 private-key bytes (base64 in JSON).
class EllipticCurve {
public:
    static constexpr char publicKeyHeader = 0x04;

    // From the 32-byte private scalar; nothing when the library rejects it.
    static std::optional<EllipticCurve> fromPrivateKeyData(const QByteArray& privateKeyData);
    // From a DER EC private key (SEC 1 ECPrivateKey, bare or inside PKCS #8): the 32 bytes after the
    // first 01 01 04 20 (version 1, then the private key's octet-string header); nothing otherwise.
    static std::optional<EllipticCurve> fromPrivateKey(const QByteArray& privateKeyDer);
    static std::optional<EllipticCurve> generateKeyPair();

    const QByteArray& privateKey() const { return m_privateKey; }
    // 0x04, X, Y: 65 bytes.
    QByteArray publicKey() const;

    // The key agreed with a peer's 65-byte uncompressed public key. Nothing when the peer key is not
    // an uncompressed point on P-256, or the salt is empty.
    std::optional<EncryptionKey> deriveKey(const QByteArray& remotePublicKey, const Salt& salt) const;

    const std::shared_ptr<const EcdhP256>& crypto() const { return m_crypto; }
    void setCrypto(std::shared_ptr<const EcdhP256> crypto) { m_crypto = std::move(crypto); }

    // Throws `DecodingError` (data corrupted, "Failed to decode private key") for rejected bytes.
    static EllipticCurve fromJsonValue(const QJsonValue& value);
    QJsonValue toJsonValue() const;

private:
    explicit EllipticCurve(std::shared_ptr<const EcdhP256> crypto);

    QByteArray m_privateKey;
    std::shared_ptr<const EcdhP256> m_crypto;
};

} // namespace quillmar
