#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

namespace quillmar::platform {

// The lock screen of the login session this program runs in.
class SessionLock {
public:
    virtual ~SessionLock() = default;

    // Whether the session is locked; none when nobody can tell.
    virtual QCoro::Task<std::optional<bool>> isLocked() = 0;
    // Asks the session to lock; false when the request failed.
    virtual QCoro::Task<bool> lock() = 0;
};

} // namespace quillmar::platform
