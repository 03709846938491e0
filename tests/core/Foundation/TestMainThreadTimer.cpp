#include <QTest>

#include <QThread>
#include <QTimer>

#include "core/Foundation/MainThreadTimer.h"

using namespace quillmar;
using namespace std::chrono_literals;

class TestMainThreadTimer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A timer scheduled on a worker thread runs its action on the main thread, at every firing
    // while it repeats, and a throwing action does not stop it.
    void runsTheActionOnTheMainThread()
    {
        QThread worker;
        worker.start();
        QObject owner;
        owner.moveToThread(&worker);

        QList<QThread*> threads;
        QMetaObject::invokeMethod(&owner, [&owner, &threads] {
            scheduledTimerInMainActor(
                1ms, true,
                [&threads] {
                    threads.append(QThread::currentThread());
                    if (threads.size() == 1) {
                        throw std::runtime_error("first firing fails");
                    }
                },
                &owner);
        });
        QTRY_VERIFY(threads.size() >= 3);
        for (QThread* thread : threads) {
            QCOMPARE(thread, QCoreApplication::instance()->thread());
        }
        QMetaObject::invokeMethod(
            &owner, [&owner] { qDeleteAll(owner.findChildren<QTimer*>()); }, Qt::BlockingQueuedConnection);
        // Firings queued before the timer died are dropped rather than run.
        const qsizetype firings = threads.size();
        QCoreApplication::processEvents();
        QCOMPARE(threads.size(), firings);
        worker.quit();
        worker.wait();
    }

    void aOneShotTimerFiresOnce()
    {
        int firings = 0;
        QObject owner;
        QTimer* timer = scheduledTimerInMainActor(
            0ms, false, [&firings] { ++firings; }, &owner);
        QVERIFY(timer->isSingleShot());
        QTRY_COMPARE(firings, 1);
        QVERIFY(!timer->isActive());
    }
};

QTEST_GUILESS_MAIN(TestMainThreadTimer)
#include "TestMainThreadTimer.moc"
