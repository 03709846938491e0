#include "core/Foundation/Clock.h"

#include <chrono>
#include <coroutine>
#include <memory>

#include <QTimer>

namespace quillmar {

namespace {

class SystemTimer : public Timer {
public:
    explicit SystemTimer(QObject* parent)
        : Timer(parent)
        , m_timer(new QTimer(this))
    {
        // A coarse QTimer may fire 5 % early, more than a second for the 30-second out-of-range and
        // 60-second auto-lock rules, and they are measured against the wall clock: never early.
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &Timer::timeout);
    }

    bool isActive() const override { return m_timer->isActive(); }

protected:
    void armTimer() override
    {
        m_timer->setSingleShot(isSingleShot());
        m_timer->start(interval());
    }
    void disarmTimer() override { m_timer->stop(); }

private:
    QTimer* m_timer;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::nanoseconds monotonicNow() const override
    {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
    Timer* createTimer(QObject* parent) override { return new SystemTimer(parent); }
};

// Suspends until the timer fires or the token is cancelled, whichever comes first, and resumes
// directly from that event so a manual clock runs the sleeper's continuation inside its advance.
class SleepAwaiter {
public:
    SleepAwaiter(Timer* timer, CancellationToken token)
        : m_timer(timer)
        , m_token(std::move(token))
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto resumed = std::make_shared<bool>(false);
        auto resume = [handle, resumed, timer = m_timer] {
            if (*resumed) {
                return;
            }
            *resumed = true;
            timer->stop();
            handle.resume();
        };
        QObject::connect(m_timer, &Timer::timeout, m_timer, resume);
        m_token.onCancelled(m_timer, resume);
        m_timer->start();
    }

    void await_resume() const noexcept { }

private:
    Timer* m_timer;
    CancellationToken m_token;
};

} // namespace

QCoro::Task<> Clock::sleep(std::chrono::milliseconds delay, CancellationToken token)
{
    token.throwIfCancelled();
    Timer* timer = createTimer();
    timer->setSingleShot(true);
    timer->setInterval(std::max(delay, std::chrono::milliseconds(0)));
    co_await SleepAwaiter(timer, token);
    // We may be running inside the timer's own signal emission.
    timer->deleteLater();
    token.throwIfCancelled();
}

std::chrono::nanoseconds Clock::monotonicNow() const
{
    return std::chrono::milliseconds(now().toMSecsSinceEpoch());
}

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace quillmar
