#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/Foundation/CancellationToken.h"
#include "core/Foundation/Clock.h"

namespace quillmar {

// Runs an asynchronous callback again and again with a fixed pause between the end of one run and
// the start of the next, until it is invalidated. The loop runs on the event loop of the thread that
// starts the task and keeps the task alive: dropping the last outside reference does not stop it;
// `invalidate()`, or a `CancellationError` from the callback, does.
class PeriodicTask : public std::enable_shared_from_this<PeriodicTask> {
public:
    using Callback = std::function<QCoro::Task<>(PeriodicTask&)>;

    // Starts the loop at once (the first run happens before this returns or at the callback's first
    // suspension) with a pause of `timeInterval` in whole seconds: the fraction is dropped.
    static std::shared_ptr<PeriodicTask> start(
        std::chrono::duration<double> timeInterval, Callback callback, Clock& clock = Clock::system());

    PeriodicTask(const PeriodicTask&) = delete;
    PeriodicTask& operator=(const PeriodicTask&) = delete;
    virtual ~PeriodicTask() = default;

    virtual bool invalidated() const { return m_invalidated.load(); }

    // Calls the callback once and returns or throws what it does; the loop is untouched.
    virtual QCoro::Task<> run();

    // Stops the loop: a pause in progress ends at once without another run, a run in progress is
    // the last one. The callback sees it through `cancellationToken()`. May be called from any thread.
    virtual void invalidate();

    // Cancelled by `invalidate()`; a callback may hand it to the waits it makes.
    CancellationToken cancellationToken() const { return m_token; }

    std::chrono::milliseconds pause() const { return m_pause; }

protected:
    PeriodicTask(std::chrono::duration<double> timeInterval, Callback callback, Clock& clock);

    // Starts the loop of a task made by a subclass.
    static void launch(const std::shared_ptr<PeriodicTask>& task);

private:
    static QCoro::Task<> loop(std::shared_ptr<PeriodicTask> self);

    Callback m_callback;
    std::atomic<bool> m_invalidated { false };
    Clock& m_clock;
    std::chrono::milliseconds m_pause;
    CancellationToken m_token;
};

} // namespace quillmar
