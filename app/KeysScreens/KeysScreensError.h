#pragma once

#include "base/Error.h"

namespace quillmar {

enum class KeysScreensErrorCode {
    // This computer's lock id could not be read (a locked keychain): no request can name the lock.
    noLocalLockId,
};

// What the key and lock screens refuse before they send anything.
class KeysScreensError : public CodedError<KeysScreensErrorCode> {
public:
    explicit KeysScreensError(KeysScreensErrorCode code)
        : CodedError(code, QStringLiteral("This computer's lock id could not be read."))
    {
    }
};

} // namespace quillmar
