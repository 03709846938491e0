#pragma once

#include <chrono>

#include <QDateTime>
#include <QList>
#include <QPointer>

#include "core/Foundation/Clock.h"

namespace quillmar::test {

class ManualTimer;

// A clock that stands still until the test moves it. `advance` fires every timer that falls due on
// the way, in order of their due times, with `now()` set to each due time as it fires; whatever the
// timers start while firing is part of the same advance.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));

    QDateTime now() const override { return m_now; }
    // Moves with `advance` only: `setNow` sets the wall clock, as a user or a time server would.
    std::chrono::nanoseconds monotonicNow() const override
    {
        return std::chrono::milliseconds(m_now.toMSecsSinceEpoch() - m_wallClockSet);
    }
    Timer* createTimer(QObject* parent = nullptr) override;

    void advance(std::chrono::milliseconds by);
    void setNow(const QDateTime& now)
    {
        m_wallClockSet += now.toMSecsSinceEpoch() - m_now.toMSecsSinceEpoch();
        m_now = now;
    }

    // Timers that are running now.
    int activeTimerCount() const;

private:
    friend class ManualTimer;

    QDateTime m_now;
    // How far the wall clock has been set away from the time that passed.
    qint64 m_wallClockSet = 0;
    QList<QPointer<ManualTimer>> m_timers;
    // Odd while an advance is firing timers.
    quint64 m_pass = 0;
};

class ManualTimer : public Timer {
    Q_OBJECT

public:
    ManualTimer(ManualClock& clock, QObject* parent);

    bool isActive() const override { return m_active; }

protected:
    void armTimer() override;
    void disarmTimer() override { m_active = false; }

private:
    friend class ManualClock;

    ManualClock& m_clock;
    bool m_active = false;
    QDateTime m_due;
    quint64 m_armedInPass = 0;
};

} // namespace quillmar::test
