#pragma once

#include "base/EnumTable.h"
#include "base/Error.h"

namespace quillmar {

enum class AesCipherErrorCode {
    InvalidKeySize, // not 16, 24 or 32 bytes
    InvalidInput, // a nonce or IV AES refuses, a length the mode refuses, a ciphertext shorter than its tag
    DecryptionFailed, // the authentication tag or the padding did not check out
    CipherFailed, // the library failed for another reason
};

// The raw value is the code's number; the text is the error's message.
template <>
inline constexpr auto enumTable<AesCipherErrorCode> = makeEnumTable<AesCipherErrorCode, int>(u"AesCipherError",
    {
        { AesCipherErrorCode::InvalidKeySize, 0, u"The AES key has an invalid size." },
        { AesCipherErrorCode::InvalidInput, 1, u"The data has an invalid length for this AES operation." },
        { AesCipherErrorCode::DecryptionFailed, 2, u"The data could not be decrypted with this key." },
        { AesCipherErrorCode::CipherFailed, 3, u"The AES operation failed." },
    });

// A failure of the AES operations. The text never includes key or data bytes.
class AesCipherError : public CodedError<AesCipherErrorCode> {
public:
    explicit AesCipherError(Code code)
        : CodedError(code, enumText(code))
    {
    }
};

} // namespace quillmar
