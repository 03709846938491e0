#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

enum class RsaErrorCode {
    InvalidKey, // the key text or bytes do not convert to an RSA key of the expected armour
    KeyGenerationFailed,
    EncryptionFailed, // among others: a plaintext too long for the key
    DecryptionFailed, // every failure of a decryption, whatever its cause
    SigningFailed,
};

// The raw value is the code's number; the text is the error's message.
template <>
inline constexpr auto enumTable<RsaErrorCode> = makeEnumTable<RsaErrorCode, int>(u"RsaError",
    {
        { RsaErrorCode::InvalidKey, 0, u"The RSA key is invalid." },
        { RsaErrorCode::KeyGenerationFailed, 1, u"The RSA key pair could not be generated." },
        { RsaErrorCode::EncryptionFailed, 2, u"The data could not be encrypted with the RSA key." },
        { RsaErrorCode::DecryptionFailed, 3, u"The data could not be decrypted with the RSA key." },
        { RsaErrorCode::SigningFailed, 4, u"The data could not be signed with the RSA key." },
    });

// A failure of the RSA operations. Decryption failures are deliberately all alike: the text and
// the code never tell a bad padding from any other cause.
class RsaError : public CodedError<RsaErrorCode> {
public:
    explicit RsaError(Code code)
        : CodedError(code, enumText(code))
    {
    }
};

} // namespace quillmar
