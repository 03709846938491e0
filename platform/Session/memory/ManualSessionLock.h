#pragma once

#include "platform/Session/SessionLock.h"

namespace quillmar::platform {

// A session lock the test reads and scripts; a lock request locks it unless told to fail, and an
// unlock request unlocks it unless given a reason to fail.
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
    QCoro::Task<std::optional<QString>> unlock() override
    {
        ++m_unlockRequests;
        if (!m_unlockFailure) {
            m_locked = false;
        }
        co_return m_unlockFailure;
    }
    QCoro::Task<std::unique_ptr<IdleInhibitor>> inhibitIdle(QString, QString) override
    {
        if (m_refuseInhibitor) {
            co_return std::unique_ptr<IdleInhibitor>();
        }
        co_return std::unique_ptr<IdleInhibitor>(std::make_unique<Inhibitor>(m_heldInhibitors));
    }

    // None: the state cannot be told.
    void setLocked(std::optional<bool> locked) { m_locked = locked; }
    void setFailLock(bool fail) { m_failLock = fail; }
    // False: requests succeed but the session stays unlocked (a locker that ignores them).
    void setLockTakesEffect(bool takesEffect) { m_lockTakesEffect = takesEffect; }
    // A reason: unlock requests fail with it and the session stays as it is.
    void setUnlockFailure(std::optional<QString> reason) { m_unlockFailure = std::move(reason); }
    void setRefuseInhibitor(bool refuse) { m_refuseInhibitor = refuse; }
    int lockRequestCount() const { return m_lockRequests; }
    int unlockRequestCount() const { return m_unlockRequests; }
    // Inhibitors handed out and not yet dropped.
    int heldInhibitorCount() const { return m_heldInhibitors; }

private:
    class Inhibitor : public IdleInhibitor {
    public:
        explicit Inhibitor(int& held)
            : m_held(held)
        {
            ++m_held;
        }
        ~Inhibitor() override { --m_held; }

    private:
        int& m_held;
    };

    std::optional<bool> m_locked = false;
    bool m_failLock = false;
    bool m_lockTakesEffect = true;
    std::optional<QString> m_unlockFailure;
    bool m_refuseInhibitor = false;
    int m_lockRequests = 0;
    int m_unlockRequests = 0;
    int m_heldInhibitors = 0;
};

} // namespace quillmar::platform
