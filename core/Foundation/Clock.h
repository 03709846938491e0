#pragma once

#include <chrono>

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include "core/Foundation/CancellationToken.h"
#include "core/Foundation/Timer.h"

class QObject;

namespace quillmar {

// The source of the current time and of timers. Components take a `Clock&` (the system clock by
// default) so that tests can move time forward instead of waiting for it.
class Clock {
public:
    virtual ~Clock() = default;

    // The current time, in UTC.
    virtual QDateTime now() const = 0;

    // Time from a fixed origin, for measuring how long something took: unlike `now()` it never
    // jumps when the wall clock is set, and it keeps fractions of a millisecond. A clock moved by hand
    // measures on its own `now()` unless it says otherwise.
    virtual std::chrono::nanoseconds monotonicNow() const;

    // A new stopped timer belonging to `parent` (or to the caller when `parent` is null).
    virtual Timer* createTimer(QObject* parent = nullptr) = 0;

    // Waits `delay` on this clock's timers. Throws `CancellationError` when `token` is already
    // cancelled or is cancelled during the wait; the wait then ends at once.
    QCoro::Task<> sleep(std::chrono::milliseconds delay, CancellationToken token = {});

    // The wall clock with precise QTimer timers: they never fire early.
    static Clock& system();
};

} // namespace quillmar
