#include "safari-extension/host/ScriptClock.h"

#include <QCoreApplication>

#include "core/Foundation/Timer.h"

namespace quillmar::safari {

class ScriptTimer : public Timer {
public:
    ScriptTimer(ScriptClock& clock, QObject* parent)
        : Timer(parent)
        , m_clock(clock)
    {
    }

    bool isActive() const override { return m_active; }

    bool m_active = false;
    QDateTime m_due;
    // Timers due at the same time fire in the order they were armed.
    quint64 m_order = 0;

protected:
    void armTimer() override
    {
        static quint64 armed = 0;
        m_active = true;
        // A timer never fires inside the call that armed it: at least the next millisecond.
        m_due = m_clock.m_now.addMSecs(std::max<qint64>(interval().count(), 1));
        m_order = ++armed;
    }
    void disarmTimer() override { m_active = false; }

private:
    ScriptClock& m_clock;
};

ScriptClock::ScriptClock(QDateTime start)
    : m_now(std::move(start))
{
}

Timer* ScriptClock::createTimer(QObject* parent)
{
    auto* timer = new ScriptTimer(*this, parent);
    m_timers.append(timer);
    return timer;
}

void ScriptClock::wait(qint64 milliseconds)
{
    const QDateTime until = m_now.addMSecs(milliseconds);
    settle();
    for (;;) {
        m_timers.removeIf([](const QPointer<ScriptTimer>& timer) { return timer.isNull(); });
        ScriptTimer* due = nullptr;
        for (const auto& timer : std::as_const(m_timers)) {
            if (timer->m_active && timer->m_due <= until
                && (!due || timer->m_due < due->m_due
                    || (timer->m_due == due->m_due && timer->m_order < due->m_order))) {
                due = timer;
            }
        }
        if (!due) {
            break;
        }
        m_now = std::max(m_now, due->m_due);
        if (due->isSingleShot()) {
            due->m_active = false;
        } else {
            due->start();
        }
        Q_EMIT due->timeout();
        settle();
    }
    m_now = until;
}

void ScriptClock::settle()
{
    for (int pass = 0; pass < 16; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace quillmar::safari
