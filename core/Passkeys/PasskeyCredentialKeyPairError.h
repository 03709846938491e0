#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

// Only `unsupportedAlgorithm` is raised by the key pair; the certificate cases belong to attestation.
enum class PasskeyCredentialKeyPairErrorCode {
    unsupportedAlgorithm,
    certificateCreationFailed,
    opensslNotFound,
    missingCertificate
};

template <>
inline constexpr auto enumTable<PasskeyCredentialKeyPairErrorCode> = makeEnumTable<PasskeyCredentialKeyPairErrorCode,
    int>(u"PasskeyCredentialKeyPair.Error",
    {
        { PasskeyCredentialKeyPairErrorCode::unsupportedAlgorithm, 0, u"The passkey's algorithm is not supported." },
        { PasskeyCredentialKeyPairErrorCode::certificateCreationFailed, 1,
            u"The passkey's attestation certificate could not be created." },
        { PasskeyCredentialKeyPairErrorCode::opensslNotFound, 2, u"The passkey's cryptography library is missing." },
        { PasskeyCredentialKeyPairErrorCode::missingCertificate, 3, u"The passkey has no attestation certificate." },
    });

// A failure of a passkey key pair of its own (failures of the key library come as `CryptoError` or
// `RsaError`).
class PasskeyCredentialKeyPairError : public CodedError<PasskeyCredentialKeyPairErrorCode> {
public:
    explicit PasskeyCredentialKeyPairError(Code code)
        : CodedError(code, enumText(code))
    {
    }
};

} // namespace quillmar
