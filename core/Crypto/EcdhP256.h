#pragma once

#include <memory>

#include <QByteArray>

struct evp_pkey_st;

namespace quillmar {

// A P-256 (secp256r1) key pair of the elliptic-curve library, for Diffie-Hellman key agreement.
// Immutable once built, so one object may be shared by copies of the key records and used from
// several threads at once.
class EcdhP256 {
public:
    static constexpr qsizetype PrivateKeyLength = 32;
    static constexpr qsizetype CompressedPublicKeyLength = 33; // 0x02/0x03, X
    static constexpr qsizetype RawPublicKeyLength = 64; // X, Y
    static constexpr qsizetype UncompressedPublicKeyLength = 65; // 0x04, X, Y
    static constexpr qsizetype SharedSecretLength = 32;

    // The key pair of a big-endian private scalar; null when it is not 32 bytes or not in [1, n-1].
    static std::shared_ptr<const EcdhP256> fromPrivateKey(const QByteArray& privateKey);

    // A fresh random key pair; with `compactRepresentable` its public Y is the smaller of the two
    // roots, so X alone names the public key. Null when the library fails.
    static std::shared_ptr<const EcdhP256> generate(bool compactRepresentable);

    const QByteArray& privateKey() const { return m_privateKey; }
    // The SEC 1 uncompressed point, 65 bytes.
    const QByteArray& publicKey() const { return m_publicKey; }

    // The X coordinate of the shared point, 32 bytes. The peer's key is a SEC 1 compressed (33 bytes)
    // or uncompressed (65 bytes) point, or the raw X and Y (64 bytes); it must lie on P-256.
    // Throws `CryptoError`: `IncorrectParameterSize` for another length, `InvalidParameter` for a bad
    // prefix or a point that is not on the curve.
    QByteArray sharedSecret(const QByteArray& peerPublicKey) const;

    ~EcdhP256();
    EcdhP256(const EcdhP256&) = delete;
    EcdhP256& operator=(const EcdhP256&) = delete;

private:
    EcdhP256(evp_pkey_st* key, QByteArray privateKey, QByteArray publicKey);

    evp_pkey_st* m_key;
    QByteArray m_privateKey;
    QByteArray m_publicKey;
};

} // namespace quillmar
