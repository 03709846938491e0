#pragma once

#include <QString>

namespace quillmar {

// The current code of a one-time password and how long it stays valid.
struct OneTimePassword {
    QString code;
    // Seconds until the code changes, 1 to `interval`.
    int timeRemaining = 0;
    // The period in seconds.
    int interval = 0;

    friend bool operator==(const OneTimePassword&, const OneTimePassword&) = default;
};

} // namespace quillmar
