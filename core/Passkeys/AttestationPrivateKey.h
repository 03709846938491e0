#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "core/Passkeys/AttestationPrivateKeyError.h"
#include "core/Passkeys/COSEAlgorithmIdentifier.h"
#include "core/Passkeys/PasskeyCredentialKeyPair.h"

namespace quillmar {

class AuthenticatorData;

// A P-256 attestation signer for a key given as PEM text. It keeps the bytes it last signed, so that
// the signature can be checked against them afterwards. A value; signing and verifying from several
// threads needs outside serialisation, since signing writes `sigBase`.
class AttestationPrivateKey {
public:
    using Error = AttestationPrivateKeyError;

    // Any PEM form of a P-256 private key (PKCS #8 or SEC1); anything else throws `invalidPrivateKeyPem`.
    explicit AttestationPrivateKey(const QString& privateKeyPem);

    COSEAlgorithmIdentifier algorithm() const { return COSEAlgorithmIdentifier::es256; }
    const std::optional<QByteArray>& sigBase() const { return m_sigBase; }
    void setSigBase(std::optional<QByteArray> sigBase) { m_sigBase = std::move(sigBase); }

    // The DER ECDSA signature (SHA-256) of `data`.
    QByteArray sign(const QByteArray& data) const;

    // Signs `authenticatorData`'s bytes followed by the decoded `clientDataHash` (Base64 text) and
    // keeps them as `sigBase`. Text that is not standard Base64 throws `CryptoError` (InvalidParameter)
    // and leaves `sigBase` as it was.
    QByteArray getAttestationStatementSignature(
        const AuthenticatorData& authenticatorData, const QString& clientDataHash);

    // Whether `signature` (DER ECDSA) is valid for `sigBase` under this key; false while nothing was
    // signed. A signature that is not DER throws `CryptoError`.
    bool verifySignature(const QByteArray& signature) const;

private:
    PasskeyCredentialKeyPair m_keyPair;
    std::optional<QByteArray> m_sigBase;
};

} // namespace quillmar
