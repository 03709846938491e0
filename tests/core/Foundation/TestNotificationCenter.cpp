#include <QPointer>
#include <QTest>
#include <QThread>

#include "core/Foundation/NotificationCenter.h"

using namespace quillmar;

class TestNotificationCenter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void observersRunAfterThePostReturns()
    {
        NotificationCenter center;
        QObject sender;
        QObject other;
        QStringList seen;
        ObservationToken any = center.observe(u"changed"_qs, this, [&](const Notification& n) {
            seen.append(QStringLiteral("any:") + (n.object == &sender ? u"sender"_qs : u"other"_qs));
        });
        ObservationToken fromSender = center.observe(
            u"changed"_qs, this, [&](const Notification&) { seen.append(u"sender only"_qs); }, &sender);
        ObservationToken otherName
            = center.observe(u"removed"_qs, this, [&](const Notification&) { seen.append(u"removed"_qs); });

        center.post(u"changed"_qs, &sender, { { u"k"_qs, 1 } });
        center.post(u"changed"_qs, &other);
        QVERIFY(seen.isEmpty());
        QTRY_COMPARE(seen, (QStringList { u"any:sender"_qs, u"sender only"_qs, u"any:other"_qs }));
    }

    // A carrier object must reach every observer even when deferred deletions are flushed between the
    // post and its delivery (as nested event loops and test waits do), and must not outlive it.
    void anOwnedObjectLivesUntilEveryObserverRan()
    {
        NotificationCenter center;
        QStringList seen;
        ObservationToken first = center.observe(u"boxed"_qs, this,
            [&](const Notification& n) { seen.append(n.object ? n.object->objectName() : u"null"_qs); });
        ObservationToken second = center.observe(u"boxed"_qs, this,
            [&](const Notification& n) { seen.append(n.object ? n.object->objectName() : u"null"_qs); });
        auto box = std::make_unique<QObject>();
        box->setObjectName(u"box"_qs);
        QPointer<QObject> watched(box.get());

        center.postOwned(u"boxed"_qs, std::move(box));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched);
        QTRY_COMPARE(seen, (QStringList { u"box"_qs, u"box"_qs }));
        QVERIFY(!watched);

        // Nobody listening: the object goes at once.
        auto unheard = std::make_unique<QObject>();
        QPointer<QObject> unheardWatched(unheard.get());
        center.postOwned(u"nobody"_qs, std::move(unheard));
        QVERIFY(!unheardWatched);
    }

    void endedObservationsAndGoneContextsGetNothing()
    {
        NotificationCenter center;
        int calls = 0;
        auto context = std::make_unique<QObject>();
        ObservationToken token = center.observe(u"n"_qs, this, [&](const Notification&) { ++calls; });
        ObservationToken contextBound
            = center.observe(u"n"_qs, context.get(), [&](const Notification&) { calls += 10; });
        // Both were queued; ending the observation and deleting the context before delivery drops them.
        center.post(u"n"_qs);
        token.cancel();
        context.reset();
        QVERIFY(!token.isActive());
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);

        {
            ObservationToken scoped = center.observe(u"n"_qs, this, [&](const Notification&) { ++calls; });
            QVERIFY(scoped.isActive());
        }
        center.post(u"n"_qs);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);
    }

    void postsFromAnotherThreadArriveOnTheMainThread()
    {
        NotificationCenter center;
        QThread* deliveredOn = nullptr;
        ObservationToken token
            = center.observe(u"n"_qs, this, [&](const Notification&) { deliveredOn = QThread::currentThread(); });
        std::unique_ptr<QThread> worker(QThread::create([&center] { center.post(u"n"_qs); }));
        worker->start();
        QVERIFY(worker->wait(5000));
        QTRY_COMPARE(deliveredOn, QThread::currentThread());
    }
};

QTEST_GUILESS_MAIN(TestNotificationCenter)
#include "TestNotificationCenter.moc"
