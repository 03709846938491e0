#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>

#include "core/Foundation/Clock.h"

namespace quillmar::safari {

// The time of a scripted run: it stands still between lines and moves only when the script waits, firing
// the timers that fall due on the way in order and letting the event loop settle after each. A run
// therefore prints the same events every time, however fast the machine is.
class ScriptClock : public Clock {
public:
    explicit ScriptClock(QDateTime start);

    QDateTime now() const override { return m_now; }
    Timer* createTimer(QObject* parent = nullptr) override;

    void wait(qint64 milliseconds);
    // Runs the event loop until nothing is left to do now (the browser's completions, queued calls).
    static void settle();

private:
    friend class ScriptTimer;

    QDateTime m_now;
    QList<QPointer<class ScriptTimer>> m_timers;
};

} // namespace quillmar::safari
