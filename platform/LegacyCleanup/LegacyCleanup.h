#pragma once

#include <QString>

#include "base/Error.h"

namespace quillmar::platform {

// Why removing what the previous major version left behind failed.
class LegacyCleanupError : public Error {
public:
    using Error::Error;
};

// Removes what the previous major version left on this computer: its keychain daemon's items, and
// the daemon itself when it still runs. Synchronous; never asks the user for anything.
class LegacyCleanup {
public:
    enum class Outcome { done, userCancelled, error };

    struct Result {
        Outcome outcome = Outcome::done;
        // The failure, for `error`.
        QString error;
    };

    virtual ~LegacyCleanup() = default;

    // `done` only when every step succeeded.
    virtual Result run() = 0;
};

} // namespace quillmar::platform
