#pragma once

#include <chrono>
#include <functional>

class QObject;
class QTimer;

namespace quillmar {

// A timer on the calling thread's event loop whose action runs on the main thread: each firing
// queues `action` to the application's thread (even when that is the calling thread, so it never
// runs inside the timer's own dispatch). An exception from the action is logged, never passed on.
// The timer belongs to `owner`; stop or delete it to invalidate it. Deleting it also drops firings
// that are queued but have not run yet.
// The interval is cut to whole milliseconds.
QTimer* scheduledTimerInMainActor(
    std::chrono::duration<double> interval, bool repeats, std::function<void()> action, QObject* owner);

} // namespace quillmar
