#include <QTest>

#include <QThread>

#include "core/DesignKit/NotificationObservation.h"

using namespace quillmar;
using namespace quillmar::NotificationObservation;

namespace {
class UserObject : public QObject {
    Q_OBJECT
};
class OtherThing : public QObject {
    Q_OBJECT
};
const QString Update = QStringLiteral("updateVaultObjects");
} // namespace

class TestNotificationObservation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workerPostReachesMainThreadAfterThePostReturns()
    {
        NotificationCenter center;
        SubscriptionStore store;
        QThread* deliveredOn = nullptr;
        int calls = 0;
        addObserver(center, Update, nullptr, store, this, [&](const Notification&) {
            deliveredOn = QThread::currentThread();
            ++calls;
        });
        std::unique_ptr<QThread> worker(QThread::create([&] { center.post(Update); }));
        worker->start();
        worker->wait();
        QTRY_COMPARE(calls, 1);
        QCOMPARE(deliveredOn, QCoreApplication::instance()->thread());

        // Posted on the main thread: still only after the post has returned.
        center.post(Update);
        QCOMPARE(calls, 1);
        QTRY_COMPARE(calls, 2);
    }

    void typedObserversIgnoreOtherObjects()
    {
        NotificationCenter center;
        SubscriptionStore store;
        UserObject ann;
        UserObject bo;
        OtherThing thing;
        QList<UserObject*> seen;
        addObserver<UserObject>(center, Update, &ann, store, this, [&](UserObject* user) { seen.append(user); });
        QList<UserObject*> anyUser;
        addObserver<UserObject>(center, Update, nullptr, store, this, [&](UserObject* user) { anyUser.append(user); });
        center.post(Update, &ann);
        center.post(Update, &bo);
        center.post(Update, &thing);
        center.post(Update);
        QTRY_COMPARE(anyUser.size(), 2);
        QCoreApplication::processEvents();
        QCOMPARE(seen, QList<UserObject*> { &ann });
        QCOMPARE(anyUser, (QList<UserObject*> { &ann, &bo }));
    }

    void clearingTheStoreEndsDelivery()
    {
        NotificationCenter center;
        SubscriptionStore store;
        int calls = 0;
        addObserver(center, Update, nullptr, store, this, [&](const Notification&) { ++calls; });
        addObserver(center, Update, nullptr, store, this, [&](const Notification&) { ++calls; });
        QCOMPARE(store.size(), std::size_t(2));
        center.post(Update);
        store.clear();
        center.post(Update);
        // Deliveries keep their order: once a later observer has had its call, the earlier posts are done.
        SubscriptionStore later;
        bool settled = false;
        addObserver(center, Update, nullptr, later, this, [&](const Notification&) { settled = true; });
        center.post(Update);
        QTRY_VERIFY(settled);
        QCOMPARE(calls, 0);
    }

    void viewObservationEndsWithTheView()
    {
        NotificationCenter center;
        auto* view = new QObject;
        int plain = 0;
        int typed = 0;
        onReceive(center, Update, view, [&](const Notification&) { ++plain; });
        onReceive<UserObject>(center, Update, view, [&](UserObject*) { ++typed; });
        UserObject ann;
        OtherThing thing;
        center.post(Update, &ann);
        center.post(Update, &thing);
        QTRY_COMPARE(plain, 2);
        QCOMPARE(typed, 1);
        delete view;
        center.post(Update, &ann);
        SubscriptionStore later;
        bool settled = false;
        addObserver(center, Update, nullptr, later, this, [&](const Notification&) { settled = true; });
        center.post(Update);
        QTRY_VERIFY(settled);
        QCOMPARE(plain, 2);
    }
};

QTEST_GUILESS_MAIN(TestNotificationObservation)
#include "TestNotificationObservation.moc"
