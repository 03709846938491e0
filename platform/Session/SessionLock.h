#pragma once

#include <memory>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

namespace quillmar::platform {

// Keeps the session from acting on idleness (blanking, suspending) for as long as it lives.
class IdleInhibitor {
public:
    virtual ~IdleInhibitor() = default;
};

// The lock screen of the login session this program runs in.
class SessionLock {
public:
    virtual ~SessionLock() = default;

    // Whether the session is locked; none when nobody can tell.
    virtual QCoro::Task<std::optional<bool>> isLocked() = 0;
    // Asks the session to lock; false when the request failed.
    virtual QCoro::Task<bool> lock() = 0;
    // Asks the session to lift its lock; the reason when the request failed or this session cannot
    // be unlocked from here, none when it was accepted.
    virtual QCoro::Task<std::optional<QString>> unlock() = 0;
    // Holds idle actions off until the returned inhibitor is dropped; null when refused. `who` and
    // `why` are what the session shows of the inhibitor.
    virtual QCoro::Task<std::unique_ptr<IdleInhibitor>> inhibitIdle(QString who, QString why) = 0;
};

} // namespace quillmar::platform
