#include "core/Foundation/PeriodicTask.h"

#include <cmath>

#include "base/QMLogger.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

namespace {

// The pause in whole seconds: the fraction is dropped, so 2.5 s pauses 2 s and anything below a
// second gives no pause (the next run still waits for the event loop). A negative or undefined
// pause is none.
std::chrono::milliseconds wholeSeconds(std::chrono::duration<double> pause)
{
    const double seconds = std::trunc(pause.count());
    if (!(seconds > 0)) {
        return std::chrono::milliseconds(0);
    }
    constexpr double longest = double(std::chrono::milliseconds::max().count()) / 2;
    return std::chrono::milliseconds(qint64(std::min(seconds * 1000, longest)));
}

} // namespace

PeriodicTask::PeriodicTask(std::chrono::duration<double> timeInterval, Callback callback, Clock& clock)
    : m_callback(std::move(callback))
    , m_clock(clock)
    , m_pause(wholeSeconds(timeInterval))
{
}

std::shared_ptr<PeriodicTask> PeriodicTask::start(
    std::chrono::duration<double> timeInterval, Callback callback, Clock& clock)
{
    std::shared_ptr<PeriodicTask> task(new PeriodicTask(timeInterval, std::move(callback), clock));
    launch(task);
    return task;
}

void PeriodicTask::launch(const std::shared_ptr<PeriodicTask>& task)
{
    // Detached on purpose: the loop owns a reference and logs each run's error itself.
    runDetached(loop(task), QMLogger::generic(), QStringLiteral("Periodic task"));
}

QCoro::Task<> PeriodicTask::run()
{
    co_await m_callback(*this);
}

void PeriodicTask::invalidate()
{
    // Cancelling may resume the loop right here, which may then drop the last reference to us.
    const auto keepAlive = weak_from_this().lock();
    m_invalidated.store(true);
    m_token.cancel();
}

QCoro::Task<> PeriodicTask::loop(std::shared_ptr<PeriodicTask> self)
{
    while (!self->invalidated()) {
        try {
            co_await self->m_callback(*self);
        } catch (const CancellationError&) {
            co_return;
        } catch (const std::exception& error) {
            QMLogger::generic().error(u"Error occured in peridic task: %@", { LogArgument(error) });
        } catch (...) {
            QMLogger::generic().error(u"Error occured in peridic task: %@", { "unknown error" });
        }
        try {
            co_await self->m_clock.sleep(self->m_pause, self->m_token);
        } catch (const CancellationError&) {
            // Only `invalidate()` cancels the token; the check above ends the loop.
        }
    }
}

} // namespace quillmar
