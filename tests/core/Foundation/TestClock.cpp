#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/Foundation/Clock.h"

using namespace quillmar;
using namespace std::chrono_literals;

// The system clock, whose timers carry the presence rules (30 seconds without a fob, a minute to
// the auto-lock): they may fire late on a busy machine, never early.
class TestClock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSystemClocksTimersNeverFireEarly()
    {
        QObject owner;
        Timer* timer = Clock::system().createTimer(&owner);
        const auto* qtimer = timer->findChild<QTimer*>();
        QVERIFY(qtimer);
        QCOMPARE(qtimer->timerType(), Qt::PreciseTimer);

        // A coarse timer rounds its due time to a nearby round fraction of the second, up to 5 % either
        // way; one restarted from its own firing falls on such a fraction and so comes early each time.
        constexpr std::chrono::milliseconds interval = 300ms;
        timer->setSingleShot(true);
        QSignalSpy fired(timer, &Timer::timeout);
        for (int round = 0; round < 6; ++round) {
            QElapsedTimer elapsed;
            elapsed.start();
            timer->start(interval);
            QVERIFY(fired.wait(10'000));
            const qint64 took = elapsed.nsecsElapsed();
            QVERIFY2(took >= std::chrono::nanoseconds(interval).count(),
                qPrintable(u"round %1 fired after %2 ns"_qs.arg(round).arg(took)));
        }
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "TestClock.moc"
