#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

enum class AttestationPrivateKeyErrorCode { invalidPrivateKeyPem };

template <>
inline constexpr auto enumTable<AttestationPrivateKeyErrorCode> = makeEnumTable<AttestationPrivateKeyErrorCode, int>(
    u"AttestationPrivateKey.Error",
    {
        { AttestationPrivateKeyErrorCode::invalidPrivateKeyPem, 0, u"The attestation key is not a P-256 private key." },
    });

// An attestation key text that holds no P-256 private key.
class AttestationPrivateKeyError : public CodedError<AttestationPrivateKeyErrorCode> {
public:
    explicit AttestationPrivateKeyError(Code code)
        : CodedError(code, enumText(code))
    {
    }
};

} // namespace quillmar
