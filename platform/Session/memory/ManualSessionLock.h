#pragma once

#include "platform/Session/SessionLock.h"

namespace quillmar::platform {

// A session lock the test reads and scripts; a lock request locks it unless told to fail.
class ManualSessionLock : public SessionLock {
public:
    QCoro::Task<std::optional<bool>> isLocked() override { co_return m_locked; }
    QCoro::Task<bool> lock() override
    {
        ++m_lockRequests;
        if (m_failLock) {
            co_return false;
        }
        if (m_lockTakesEffect) {
            m_locked = true;
        }
        co_return true;
    }

    // None: the state cannot be told.
    void setLocked(std::optional<bool> locked) { m_locked = locked; }
    void setFailLock(bool fail) { m_failLock = fail; }
    // False: requests succeed but the session stays unlocked (a locker that ignores them).
    void setLockTakesEffect(bool takesEffect) { m_lockTakesEffect = takesEffect; }
    int lockRequestCount() const { return m_lockRequests; }

private:
    std::optional<bool> m_locked = false;
    bool m_failLock = false;
    bool m_lockTakesEffect = true;
    int m_lockRequests = 0;
};

} // namespace quillmar::platform
