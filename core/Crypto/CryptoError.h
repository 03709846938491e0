#pragma once

#include "base/Error.h"

namespace quillmar {

enum class CryptoErrorCode {
    IncorrectKeySize,
    IncorrectParameterSize,
    AuthenticationFailure,
    InvalidParameter,
    RandomGenerationFailed,
    LibraryFailure,
};

// A cryptographic operation failed. The text names the operation and, for library failures, the
// library's reason; it never holds key material or plaintext.
class CryptoError : public CodedError<CryptoErrorCode> {
public:
    CryptoError(Code code, QString message)
        : CodedError(code, std::move(message))
    {
    }

    // An error for a failed OpenSSL call: `operation` plus the reasons on OpenSSL's error queue of
    // this thread, which is emptied so that the next failure reports only its own reasons.
    static CryptoError fromOpenSsl(Code code, const QString& operation);
};

} // namespace quillmar
