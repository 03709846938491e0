#pragma once

#include <QByteArray>

#include "core/Passkeys/COSEAlgorithmIdentifier.h"
#include "core/Passkeys/PasskeyCredentialKeyPairError.h"

namespace quillmar {

class AuthenticatorData;

// A passkey: its private key in the stored form of its algorithm, and the algorithm. The stored forms
// are read by other clients of the vault, so they are fixed:
//
// | algorithm | privateKey                          | publicKey                        | signature                 |
// | es256     | PKCS #8 PrivateKeyInfo DER (138 B)  | SubjectPublicKeyInfo DER (91 B)  | DER ECDSA-SHA256 (<= 72 B)|
// | ed25519   | raw 32 bytes                        | raw 32 bytes                     | raw 64 bytes              |
// | rs256     | PKCS #1 RSAPrivateKey DER, 2048 bit | PKCS #1 RSAPublicKey DER (270 B) | PKCS #1 v1.5 SHA-256 (256)|
//
// Key-library failures throw `CryptoError` (EC and Ed25519 keys) or `RsaError` (RSA keys);
// `unsupported` throws `PasskeyCredentialKeyPairError::unsupportedAlgorithm`. A pair is an immutable
// value; any thread may use it.
class PasskeyCredentialKeyPair {
public:
    using Error = PasskeyCredentialKeyPairError;

    // A fresh key for `algorithm`. RSA generation takes a while: run it off the GUI thread.
    explicit PasskeyCredentialKeyPair(COSEAlgorithmIdentifier algorithm);
    // A stored pair, taken as it is; the bytes are checked only when they are used.
    PasskeyCredentialKeyPair(COSEAlgorithmIdentifier algorithm, QByteArray privateKey);

    const QByteArray& privateKey() const { return m_privateKey; }
    COSEAlgorithmIdentifier algorithm() const { return m_algorithm; }

    // Derived from the private key on each call.
    QByteArray publicKey() const;

    // The signature of exactly `data` (for WebAuthn: authenticator data followed by the client-data hash).
    QByteArray sign(const QByteArray& data) const;

    // The signature of `authData`'s bytes followed by `clientDataHash`, as packed attestation
    // statements and assertions carry it.
    QByteArray packedSignature(const AuthenticatorData& authData, const QByteArray& clientDataHash) const;

    // The DER of a self-signed X.509 v3 certificate for this pair's public key, as a passkey's self
    // attestation carries it: a fresh 20-byte serial, subject and issuer "Self-Signed Quillmar CHIME",
    // valid from five minutes ago for 365 days, not a CA. ES256 and RS256 pairs only: others throw
    // `unsupportedAlgorithm`; key and library failures throw as `publicKey` does.
    QByteArray createSelfSignedCertificate() const;

    friend bool operator==(const PasskeyCredentialKeyPair&, const PasskeyCredentialKeyPair&) = default;

private:
    QByteArray m_privateKey;
    COSEAlgorithmIdentifier m_algorithm;
};

} // namespace quillmar
