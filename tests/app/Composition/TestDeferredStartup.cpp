#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/DeferredNetworkMonitor.h"
#include "app/Composition/DeferredSleepLockEvents.h"
#include "app/Composition/DeferredStartup.h"
#include "app/Composition/ServiceKeys.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/Networking/NetworkingClient.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"

using namespace quillmar;
using platform::SessionEvent;

// What the program leaves until after its first paint: each start runs once, after the event that
// asked for it; the reachability monitor and the session events do nothing before their start.
class TestDeferredStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachStartRunsOnceAfterTheAskingEventAndLateOnesAtOnce()
    {
        DeferredStartup deferred;
        QStringList ran;
        deferred.add([&ran] { ran << u"network"_qs; });
        deferred.add([&ran] { ran << u"session"_qs; });
        deferred.startSoon();
        QVERIFY(ran.isEmpty()); // not inside the paint that asked
        deferred.startSoon(); // the fallback, or a second paint
        QTRY_COMPARE(ran, (QStringList { u"network"_qs, u"session"_qs }));
        QCoreApplication::processEvents();
        QCOMPARE(ran.size(), 2);

        deferred.add([&ran] { ran << u"late"_qs; });
        QCOMPARE(ran.last(), u"late"_qs);
    }

    void theNetworkCountsAsConnectedUntilTheMonitorStarts()
    {
        const DeferredNetworkMonitor monitor;
        bool connectedOffMainThread = false;
        std::unique_ptr<QThread> worker(
            QThread::create([&monitor, &connectedOffMainThread] { connectedOffMainThread = monitor.isConnected(); }));
        worker->start();
        worker->wait();
        QVERIFY(connectedOffMainThread);
        QVERIFY(!monitor.isStarted()); // a worker's question starts nothing

        // A request on the main thread before the first paint sees the real reachability.
        monitor.isConnected();
        QVERIFY(monitor.isStarted());
    }

    void sessionEventsFlowOnlyOnceStarted()
    {
        platform::ManualSleepLockEvents* source = nullptr;
        DeferredSleepLockEvents events([&source] {
            auto made = std::make_unique<platform::ManualSleepLockEvents>();
            source = made.get();
            return made;
        });
        QSignalSpy received(&events, &platform::SleepLockEvents::eventOccurred);
        QVERIFY(!events.isAvailable());
        QVERIFY(!source);

        events.start();
        events.start();
        QVERIFY(events.isAvailable());
        source->simulate(SessionEvent::willSleep);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).value<SessionEvent>(), SessionEvent::willSleep);
    }

    void theContainerHandsOutTheLateMonitorToTheNetworkClient()
    {
        ServiceContainer container(&registerCoreServices);
        DeferredStartup deferred;
        deferred.install(container);
        const auto monitor
            = std::dynamic_pointer_cast<DeferredNetworkMonitor>(container.resolve(ServiceKeys::networkMonitor));
        QVERIFY(monitor);
        QCOMPARE(container.resolve(ServiceKeys::networkClient)->networkMonitor(), monitor);
        QVERIFY(!monitor->isStarted());
        deferred.startNow();
        QVERIFY(monitor->isStarted());
    }
};

QTEST_GUILESS_MAIN(TestDeferredStartup)
#include "TestDeferredStartup.moc"
