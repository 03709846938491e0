#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ShellServices.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Proximity/GeoFenceMonitor.h"
#include "app/Proximity/GeoFenceMonitorKeys.h"
#include "app/Shell/AppLifecycleObserver.h"
#include "app/Shell/CheckForUpdatesViewModel.h"
#include "app/Shell/QuillmarApp.h"
#include "app/Shell/ShellKeys.h"
#include "base/LogStore.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/SleepMonitor.h"
#include "platform/Keychain/Keychain.h"
#include "platform/LoginItem/memory/MemoryLoginItem.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"
#include "platform/Settings/SettingsStore.h"
#include "platform/Updater/memory/ScriptedUpdater.h"
#include "tests/support/LogLines.h"
#include "tests/support/ShellDoubles.h"

using namespace quillmar;
using platform::LoginItemStatus;

// The application object's start-up over the registrations of the application (test context) with
// the shell's doubles; the life-cycle log lines; the update flag.
class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceContainer> m_container;
    test::ShellDoubles m_doubles;
    platform::ScriptedUpdater m_updater;
    platform::MemoryLoginItem m_loginItem;

    std::unique_ptr<QuillmarApp> start(std::function<void()> configureReports = {})
    {
        return std::make_unique<QuillmarApp>(
            quillmarAppServices(*m_container), m_updater, m_loginItem, std::move(configureReports));
    }

    platform::SettingsStore& suite() { return *m_container->resolve(ServiceKeys::userDefaults); }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_container = std::make_unique<ServiceContainer>(&registerCoreServices, ServiceContext::Test);
        m_doubles = test::ShellDoubles();
        m_doubles.installAll(*m_container);
        m_updater.startCalls = 0;
        m_loginItem = platform::MemoryLoginItem();
    }

    void servicesStartInOrderAndTheReportServiceLast()
    {
        QStringList atReportTime;
        int updaterStartsAtReportTime = -1;
        LoginItemStatus loginAtReportTime = LoginItemStatus::notRegistered;
        const auto app = start([&] {
            atReportTime = *m_doubles.made;
            updaterStartsAtReportTime = m_updater.startCalls;
            loginAtReportTime = m_loginItem.status();
        });
        const QStringList order { "deviceUnlock", "lockOnWalkAway", "websocketManager", "legacyWebsocketManager",
            "autolockMonitor" };
        QCOMPARE(*m_doubles.made, order);
        QCOMPARE(atReportTime, order);
        QCOMPARE(updaterStartsAtReportTime, 1);
        QCOMPARE(loginAtReportTime, LoginItemStatus::enabled);
        // Held, and the same objects when resolved again.
        QCOMPARE(m_container->resolve(ServiceKeys::deviceUnlock), m_container->resolve(ServiceKeys::deviceUnlock));
        QVERIFY(m_container->resolve(ServiceKeys::websocketManager)
            != m_container->resolve(ServiceKeys::legacyWebsocketManager));
        QCOMPARE(m_doubles.made->size(), order.size());
        QCOMPARE(&app->userStore(), m_container->resolve(ServiceKeys::userStore).get());
    }

    // The doubles stand in for the long-lived services, never for the geofence monitor: the fixture's
    // container makes the real one, over its own (in-memory) keychain, once.
    void theGeofenceMonitorIsTheRealOneUnderTheDoubles()
    {
        GeofenceRegion home;
        home.identifier = QUuid::fromString(u"6f1c2a3b-4d5e-4f60-8a7b-9c8d7e6f5a4b");
        home.name = QStringLiteral("Home");
        m_container->resolve(ServiceKeys::keychain)
            ->set(json::encodeToBytes(QList<GeofenceRegion> { home }), GeoFenceMonitorKeys::regionsItem.toString());
        const auto app = start();

        const std::shared_ptr<GeoFenceMonitor> monitor = m_container->resolve(ServiceKeys::geofenceMonitor);
        QVERIFY(monitor);
        QCOMPARE(m_container->resolve(ServiceKeys::geofenceMonitor), monitor);
        QCOMPARE(monitor->monitoredRegions(), QList<GeofenceRegion> { home });
        QCOMPARE(monitor->regionState(), platform::RegionState::outside);
        QVERIFY(!m_doubles.made->contains(ServiceKeys::geofenceMonitor.name.toString()));
    }

    // One attempt per settings suite, successful or not, and silent either way; only a suite that has
    // lost the flag attempts it again.
    void theLoginItemIsAttemptedOnceEvenWhenItFails_data()
    {
        QTest::addColumn<bool>("flagBefore");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<LoginItemStatus>("status");
        QTest::newRow("first start") << false << false << 1 << LoginItemStatus::enabled;
        QTest::newRow("already attempted") << true << false << 0 << LoginItemStatus::notRegistered;
        QTest::newRow("failure is final") << false << true << 1 << LoginItemStatus::notRegistered;
    }
    void theLoginItemIsAttemptedOnceEvenWhenItFails()
    {
        QFETCH(bool, flagBefore);
        QFETCH(bool, fails);
        QFETCH(int, attempts);
        QFETCH(LoginItemStatus, status);
        if (flagBefore) {
            suite().setValue(ShellSettings::setupLoginItem, true);
        }
        if (fails) {
            m_loginItem.failNext(QStringLiteral("read-only autostart folder"));
        }
        const auto app = start();
        QCOMPARE(m_loginItem.registerAttempts, attempts);
        QCOMPARE(m_loginItem.status(), status);
        QVERIFY(suite().value(ShellSettings::setupLoginItem));
        QVERIFY(test::logLines(u"Generic", LogLevel::Error).isEmpty());
        // The next start makes no attempt.
        app->registerLoginItemOnce();
        QCOMPARE(m_loginItem.registerAttempts, attempts);
        // Without the flag it is attempted again.
        suite().removeValue(ShellSettings::setupLoginItem.name.toString());
        app->registerLoginItemOnce();
        QCOMPARE(m_loginItem.registerAttempts, attempts + 1);
        QCOMPARE(m_loginItem.status(), LoginItemStatus::enabled);
    }

    void lifecycleEventsAreLogged()
    {
        auto events = std::make_shared<platform::ManualSleepLockEvents>();
        SleepMonitor monitor(events);
        AppLifecycleObserver observer(monitor);
        for (const auto event : { platform::SessionEvent::lockScreenShown, platform::SessionEvent::lockScreenHidden,
                 platform::SessionEvent::willSleep, platform::SessionEvent::didWake }) {
            events->simulate(event);
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        QTRY_COMPARE(test::logLines(u"Generic", LogLevel::Info),
            (QStringList { "App did launch", "Application will terminate", "Lock screen shown", "Lock screen hidden",
                "Computer will sleep", "Computer did wake" }));
    }

    void theUpdateFlagTakesTheFirstValueAtOnceAndLaterOnesOnTheMainThread()
    {
        m_updater.setCanCheckForUpdates(true);
        CheckForUpdatesViewModel model(m_updater);
        QVERIFY(model.canCheckForUpdates());

        QSignalSpy changed(&model, &CheckForUpdatesViewModel::canCheckForUpdatesChanged);
        QThread* seenOn = nullptr;
        connect(
            &model, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, &model,
            [&seenOn] { seenOn = QThread::currentThread(); }, Qt::DirectConnection);
        std::unique_ptr<QThread> service(QThread::create([this] { m_updater.setCanCheckForUpdates(false); }));
        service->start();
        service->wait();
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(!model.canCheckForUpdates());
        QCOMPARE(seenOn, QThread::currentThread());

        m_updater.checkCalls = 0;
        model.checkForUpdates();
        QCOMPARE(m_updater.checkCalls, 0); // it cannot check now
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "TestStartup.moc"
