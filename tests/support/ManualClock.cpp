#include "tests/support/ManualClock.h"

#include <QScopeGuard>

namespace quillmar::test {

ManualClock::ManualClock(QDateTime start)
    : m_now(std::move(start))
{
}

Timer* ManualClock::createTimer(QObject* parent)
{
    auto* timer = new ManualTimer(*this, parent);
    m_timers.append(timer);
    return timer;
}

int ManualClock::activeTimerCount() const
{
    int count = 0;
    for (const auto& timer : m_timers) {
        count += timer && timer->isActive() ? 1 : 0;
    }
    return count;
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    const QDateTime target = m_now.addMSecs(by.count());
    const quint64 pass = ++m_pass;
    // Timers armed from now on belong to this pass; afterwards, to none.
    const auto endPass = qScopeGuard([this] { ++m_pass; });
    for (;;) {
        m_timers.removeIf([](const QPointer<ManualTimer>& timer) { return timer.isNull(); });
        ManualTimer* next = nullptr;
        for (const auto& timer : std::as_const(m_timers)) {
            // A zero-interval timer armed during this advance waits for the next one, as it would wait
            // for the next event-loop pass; otherwise a loop that re-arms it would never let go.
            const bool waitsForNextPass = timer->interval().count() == 0 && timer->m_armedInPass == pass;
            if (timer->m_active && timer->m_due <= target && !waitsForNextPass
                && (!next || timer->m_due < next->m_due)) {
                next = timer;
            }
        }
        if (!next) {
            break;
        }
        m_now = std::max(m_now, next->m_due);
        if (next->isSingleShot()) {
            next->m_active = false;
        } else {
            next->m_due = m_now.addMSecs(next->interval().count());
            next->m_armedInPass = pass;
        }
        Q_EMIT next->timeout();
    }
    m_now = std::max(m_now, target);
}

ManualTimer::ManualTimer(ManualClock& clock, QObject* parent)
    : Timer(parent)
    , m_clock(clock)
{
}

void ManualTimer::armTimer()
{
    m_active = true;
    m_due = m_clock.m_now.addMSecs(interval().count());
    m_armedInPass = m_clock.m_pass;
}

} // namespace quillmar::test
