#pragma once

#include "base/Error.h"

namespace quillmar {

enum class AesCipherErrorCode {
    InvalidKeySize, // not 16, 24 or 32 bytes
    InvalidInput, // a nonce or IV AES refuses, a length the mode refuses, a ciphertext shorter than its tag
    DecryptionFailed, // the authentication tag or the padding did not check out
    CipherFailed, // the library failed for another reason
};

// A failure of the AES operations. The text never includes key or data bytes.
class AesCipherError : public CodedError<AesCipherErrorCode> {
public:
    explicit AesCipherError(Code code)
        : CodedError(code, describe(code))
    {
    }

private:
    static QString describe(Code code)
    {
        switch (code) {
        case Code::InvalidKeySize:
            return QStringLiteral("The AES key has an invalid size.");
        case Code::InvalidInput:
            return QStringLiteral("The data has an invalid length for this AES operation.");
        case Code::DecryptionFailed:
            return QStringLiteral("The data could not be decrypted with this key.");
        case Code::CipherFailed:
            break;
        }
        return QStringLiteral("The AES operation failed.");
    }
};

} // namespace quillmar
