#pragma once

#include <memory>

#include <QByteArray>
#include <QJsonValue>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/EcdhP256.h"

namespace quillmar {

class EncryptionKey2;

// The browser extension's key agreement: a P-256 key pair whose public key travels as its raw 64
// bytes (X, Y). Derives exactly the key `EllipticCurve` derives for the same key pairs and salt.
// Failures throw `CryptoError` (or `PKCS5::PBKDF2Error` for an empty salt).
class EllipticCurve2 {
public:
    // A fresh random key whose public key has a compact representation.
    EllipticCurve2();
    // From the 32-byte private scalar.
    explicit EllipticCurve2(const QByteArray& privateKey);

    // The 32-byte private scalar.
    const QByteArray& privateKey() const { return m_key->privateKey(); }
    // X then Y, 64 bytes.
    QByteArray publicKey() const;
    // The SEC 1 uncompressed point (0x04, X, Y), 65 bytes: the form browser extensions exchange.
    QByteArray x963PublicKey() const;

    // The X coordinate of the shared point, 32 bytes, with the peer's 64-byte raw public key.
    QByteArray sharedSecret(const QByteArray& remotePublicKey) const;
    // The same with the peer's 65-byte uncompressed point; any other length or prefix throws
    // `CryptoError`, as does a point that is not on the curve.
    QByteArray sharedSecretWithX963(const QByteArray& remotePublicKey) const;
    EncryptionKey2 deriveKey(const QByteArray& remotePublicKey, const Salt& salt) const;

    static EllipticCurve2 fromJsonValue(const QJsonValue& value);
    QJsonValue toJsonValue() const;

private:
    std::shared_ptr<const EcdhP256> m_key;
};

} // namespace quillmar
