#pragma once

#include "base/Error.h"

namespace quillmar {

enum class RsaErrorCode {
    InvalidKey, // the key text or bytes do not convert to an RSA key of the expected armour
    KeyGenerationFailed,
    EncryptionFailed, // among others: a plaintext too long for the key
    DecryptionFailed, // every failure of a decryption, whatever its cause
    SigningFailed,
};

// A failure of the RSA operations. Decryption failures are deliberately all alike: the text and
// the code never tell a bad padding from any other cause.
class RsaError : public CodedError<RsaErrorCode> {
public:
    explicit RsaError(Code code)
        : CodedError(code, describe(code))
    {
    }

private:
    static QString describe(Code code)
    {
        switch (code) {
        case Code::InvalidKey:
            return QStringLiteral("The RSA key is invalid.");
        case Code::KeyGenerationFailed:
            return QStringLiteral("The RSA key pair could not be generated.");
        case Code::EncryptionFailed:
            return QStringLiteral("The data could not be encrypted with the RSA key.");
        case Code::DecryptionFailed:
            return QStringLiteral("The data could not be decrypted with the RSA key.");
        case Code::SigningFailed:
            break;
        }
        return QStringLiteral("The data could not be signed with the RSA key.");
    }
};

} // namespace quillmar
