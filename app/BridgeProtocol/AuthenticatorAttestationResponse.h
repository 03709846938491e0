#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>

#include "base/EnumTable.h"
#include "base/Error.h"
#include "core/Passkeys/AuthenticatorData.h"
#include "core/Passkeys/COSEAlgorithmIdentifier.h"

namespace quillmar {

class CredPasskey;
struct PublicKeyCredentialCreationOptions;

enum class AuthenticatorAttestationResponseErrorCode { missingClientDataHash };

template <>
inline constexpr auto
    enumTable<AuthenticatorAttestationResponseErrorCode> = makeEnumTable<AuthenticatorAttestationResponseErrorCode,
        int>(u"AuthenticatorAttestationResponse.Error",
        {
            { AuthenticatorAttestationResponseErrorCode::missingClientDataHash, 0,
                u"A direct attestation needs the client-data hash." },
        });

class AuthenticatorAttestationResponseError : public CodedError<AuthenticatorAttestationResponseErrorCode> {
public:
    explicit AuthenticatorAttestationResponseError(Code code)
        : CodedError(code, enumText(code))
    {
    }
};

// The authenticator's half of a passkey registration, from which the extension builds the page's
// credential. Without a "direct" preference it carries exactly the credential id, the authenticator
// data, the public key and its algorithm ("none", "indirect" and "enterprise" included: the extension
// then attests with format "none"); "direct" adds a self attestation: the credential key's signature
// over the authenticator data and the client-data hash, and its self-signed certificate.
struct AuthenticatorAttestationResponse {
    using Error = AuthenticatorAttestationResponseError;

    QByteArray credentialId;
    AuthenticatorData authenticatorData;
    QByteArray publicKey;
    COSEAlgorithmIdentifier publicKeyAlgorithm;
    std::optional<QByteArray> signature;
    std::optional<QByteArray> certificate;

    // Throws `missingClientDataHash` for "direct" without a hash, and the key pair's and the
    // authenticator data's errors.
    static AuthenticatorAttestationResponse make(
        const CredPasskey& passkey, const PublicKeyCredentialCreationOptions& options);

    // Bytes as standard base64, absent optionals left out.
    QJsonObject toJson() const;
};

} // namespace quillmar
