#include <QTest>

#include <thread>

#include "base/LogStore.h"
#include "core/Foundation/PeriodicTask.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace std::chrono_literals;
using test::ManualClock;

namespace {

QStringList periodicGenericErrors()
{
    return test::logLines(u"Generic", LogLevel::Error);
}

} // namespace

class TestPeriodicTask : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void runsAtOnceThenAfterEachPauseMeasuredFromTheEndOfARun()
    {
        ManualClock clock;
        const QDateTime start = clock.now();
        QList<qint64> startedAt;
        auto task = PeriodicTask::start(
            15s,
            [&](PeriodicTask&) -> QCoro::Task<> {
                startedAt.append(start.msecsTo(clock.now()));
                co_await clock.sleep(2s); // a slow callback stretches the period
            },
            clock);
        QCOMPARE(startedAt, (QList<qint64> { 0 }));
        clock.advance(16999ms);
        QCOMPARE(startedAt.size(), 1);
        clock.advance(20s);
        QCOMPARE(startedAt, (QList<qint64> { 0, 17000, 34000 }));
        task->invalidate();
    }

    void pausesCountWholeSeconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("half a second is none") << 0.5 << 0;
        QTest::newRow("just under a second is none") << 0.999 << 0;
        QTest::newRow("two and a half seconds") << 2.5 << 2000;
        QTest::newRow("three seconds") << 3.0 << 3000;
        QTest::newRow("negative is none") << -3.0 << 0;
    }
    void pausesCountWholeSeconds()
    {
        QFETCH(double, seconds);
        QFETCH(int, pauseMs);
        ManualClock clock;
        int calls = 0;
        auto task = PeriodicTask::start(
            std::chrono::duration<double>(seconds),
            [&](PeriodicTask&) -> QCoro::Task<> {
                ++calls;
                co_return;
            },
            clock);
        QCOMPARE(calls, 1);
        if (pauseMs > 0) {
            clock.advance(std::chrono::milliseconds(pauseMs - 1));
            QCOMPARE(calls, 1);
            clock.advance(1ms);
        } else {
            // Even without a pause the next run waits for the clock instead of spinning.
            clock.advance(0ms);
        }
        QCOMPARE(calls, 2);
        task->invalidate();
    }

    void ordinaryErrorsAreLoggedAndTheLoopGoesOn()
    {
        ManualClock clock;
        int calls = 0;
        auto task = PeriodicTask::start(
            3s,
            [&](PeriodicTask&) -> QCoro::Task<> {
                ++calls;
                throw std::runtime_error("status check failed");
                co_return;
            },
            clock);
        clock.advance(3s);
        QCOMPARE(calls, 2);
        // The error is an unmarked object argument, so the stored line redacts it.
        QCOMPARE(periodicGenericErrors(), QStringList(2, QStringLiteral("Error occured in peridic task: <private>")));
        task->invalidate();
    }

    void cancellationErrorEndsTheLoopWithoutInvalidating()
    {
        ManualClock clock;
        int calls = 0;
        auto task = PeriodicTask::start(
            3s,
            [&](PeriodicTask&) -> QCoro::Task<> {
                ++calls;
                throw CancellationError();
                co_return;
            },
            clock);
        clock.advance(1min);
        QCOMPARE(calls, 1);
        QVERIFY(!task->invalidated());
        QVERIFY(periodicGenericErrors().isEmpty());
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    void invalidateDuringThePauseEndsWithoutAnotherRun()
    {
        ManualClock clock;
        int calls = 0;
        auto task = PeriodicTask::start(
            15s,
            [&](PeriodicTask&) -> QCoro::Task<> {
                ++calls;
                co_return;
            },
            clock);
        clock.advance(5s);
        task->invalidate();
        QVERIFY(task->invalidated());
        QCOMPARE(clock.activeTimerCount(), 0);
        clock.advance(1min);
        QCOMPARE(calls, 1);
    }

    void invalidateDuringARunLetsThatRunFinish()
    {
        ManualClock clock;
        int calls = 0;
        bool finished = false;
        auto task = PeriodicTask::start(
            1s,
            [&](PeriodicTask&) -> QCoro::Task<> {
                ++calls;
                co_await clock.sleep(5s);
                finished = true;
            },
            clock);
        task->invalidate();
        QVERIFY(!finished);
        clock.advance(5s);
        QVERIFY(finished);
        clock.advance(1min);
        QCOMPARE(calls, 1);
    }

    void loopKeepsItselfAliveUntilInvalidatedFromWithin()
    {
        ManualClock clock;
        int calls = 0;
        std::weak_ptr<PeriodicTask> weak;
        {
            auto task = PeriodicTask::start(
                3s,
                [&](PeriodicTask& self) -> QCoro::Task<> {
                    if (++calls == 3) {
                        self.invalidate();
                    }
                    co_return;
                },
                clock);
            weak = task;
        }
        QVERIFY(!weak.expired());
        clock.advance(1min);
        QCOMPARE(calls, 3);
        QVERIFY(weak.expired());
    }

    void runCallsOnceAndLeavesTheLoopAlone()
    {
        ManualClock clock;
        int calls = 0;
        auto task = PeriodicTask::start(
            15s,
            [&](PeriodicTask&) -> QCoro::Task<> {
                ++calls;
                if (calls == 2) {
                    throw std::runtime_error("second call fails");
                }
                co_return;
            },
            clock);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::await(task->run()));
        QCOMPARE(calls, 2);
        clock.advance(14s);
        QCOMPARE(calls, 2);
        clock.advance(1s);
        QCOMPARE(calls, 3);
        task->invalidate();
    }

    void systemClockLoopRunsAndStopsFromAnotherThread()
    {
        std::atomic<int> calls = 0;
        auto task = PeriodicTask::start(10ms, [&](PeriodicTask&) -> QCoro::Task<> {
            ++calls;
            co_return;
        });
        QTRY_VERIFY_WITH_TIMEOUT(calls >= 3, 5000);
        std::thread([task] { task->invalidate(); }).join();
        // The queued wake-up ends the loop, which then lets go of the task.
        QTRY_COMPARE(task.use_count(), 1);
    }

    void cancellingAWaitThrowsAtOnce()
    {
        ManualClock clock;
        CancellationToken token;
        bool threw = false;
        auto waiter = [&]() -> QCoro::Task<> {
            try {
                co_await clock.sleep(1h, token);
            } catch (const CancellationError&) {
                threw = true;
            }
        };
        auto running = waiter();
        token.cancel();
        QVERIFY(threw);
        QVERIFY_THROWS_EXCEPTION(CancellationError, test::await(clock.sleep(1s, token)));
    }
};

QTEST_GUILESS_MAIN(TestPeriodicTask)
#include "TestPeriodicTask.moc"
