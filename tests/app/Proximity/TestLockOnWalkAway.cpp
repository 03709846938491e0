#include <QTest>

#include <QSignalSpy>

#include "app/Proximity/AutolockMonitor.h"
#include "app/Proximity/LockOnWalkAway.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppNotifications.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Session/memory/ManualDisplayPower.h"
#include "platform/Session/memory/ManualIOService.h"
#include "platform/Session/memory/ManualNowPlaying.h"
#include "platform/Session/memory/ManualSessionLock.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"
#include "platform/Session/memory/MemoryMediaDeviceSource.h"
#include "platform/Session/memory/ScriptedUSBMonitor.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedKey.h"

using namespace quillmar;
using namespace std::chrono_literals;
using State = User::AuthenticationState;
using Timeout = AppSettings::LockOnWalkAwayTimeout;

namespace {

const UserId WalkAwayAnn = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
const platform::MediaDevice Headset { 1, u"USB Headset"_qs };
const platform::MediaDevice Camera { 0, u"Integrated Camera"_qs };

void settleWalkAway()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
}

// Ann signed in by her key, which has gone away; walk-away on at 15 s; the session's probes are
// doubles and time is the manual clock's. The lock is made by `start()`, after the test's setup.
struct WalkAwayFixture {
    test::ManualClock clock;
    NotificationCenter center;
    std::shared_ptr<platform::MemorySettingsStore> group = std::make_shared<platform::MemorySettingsStore>(u"g"_qs);
    std::shared_ptr<AppSettings> settings
        = std::make_shared<AppSettings>(group, std::make_shared<platform::MemorySettingsStore>(u"s"_qs));
    std::shared_ptr<UserStore> store
        = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
    std::shared_ptr<test::ScriptedKey> key;
    std::shared_ptr<platform::ManualIOService> idle;
    std::shared_ptr<platform::ManualNowPlaying> media = std::make_shared<platform::ManualNowPlaying>();
    std::shared_ptr<platform::MemoryMediaDeviceSource> audio = std::make_shared<platform::MemoryMediaDeviceSource>();
    std::shared_ptr<platform::MemoryMediaDeviceSource> video = std::make_shared<platform::MemoryMediaDeviceSource>();
    std::shared_ptr<platform::ScriptedUSBMonitor> usb = std::make_shared<platform::ScriptedUSBMonitor>();
    std::shared_ptr<platform::ManualSessionLock> lock = std::make_shared<platform::ManualSessionLock>();
    std::shared_ptr<platform::ManualDisplayPower> display = std::make_shared<platform::ManualDisplayPower>();
    std::shared_ptr<platform::ManualSleepLockEvents> events = std::make_shared<platform::ManualSleepLockEvents>();
    SleepMonitor sleepMonitor { events };
    std::shared_ptr<AutolockMonitor> autolock;
    std::unique_ptr<LockOnWalkAway> walkAway;

    explicit WalkAwayFixture(bool idleReadable = true)
        : idle(std::make_shared<platform::ManualIOService>(idleReadable))
    {
        group->setValue(SettingsKeys::lockOnWalkAway, true);
        group->setValue(SettingsKeys::lockOnWalkAwayInterval, Timeout::fifteenSeconds);
        group->setValue(SettingsKeys::autolockAppInterval, AppSettings::AutolockAppInterval::never);
        UserEnvironment environment;
        environment.authentication.settings = group;
        environment.authentication.clock = &clock;
        KeyEnvironment keyEnvironment;
        keyEnvironment.clock = &clock;
        keyEnvironment.notificationCenter = &center;
        key = test::ScriptedKey::make(u"Key"_qs, WalkAwayAnn, u"0A:1B:2C:3D:4E:00"_qs, keyEnvironment);
        auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, WalkAwayAnn, { key }, environment);
        user->authentication().setAuthenticationState(State::authenticatedByKey);
        store->setUsers({ user });
        autolock = std::make_shared<AutolockMonitor>(store, settings, center, clock);
    }

    void start()
    {
        walkAway = std::make_unique<LockOnWalkAway>(store, settings, center, sleepMonitor, clock,
            platform::SessionProbes { idle, media, audio, video, usb, lock, display }, autolock);
        waitForLists();
    }
    void waitForLists()
    {
        QSignalSpy refreshed(walkAway.get(), &LockOnWalkAway::devicesRefreshed);
        QTRY_COMPARE(refreshed.count(), 2);
    }
    User& ann() { return *store->getUser(WalkAwayAnn); }
    // The session has been idle `seconds` when the next poll comes.
    void poll(double seconds)
    {
        idle->setIdleSeconds(seconds);
        clock.advance(3s);
        settleWalkAway();
    }
    // A poll, and the second in which a lock it decides on is carried out.
    void pollAndWait(double seconds)
    {
        poll(seconds);
        clock.advance(1s);
        settleWalkAway();
    }
};

} // namespace

class TestLockOnWalkAway : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void aPollLocksOnlyWhenTheUserIsGone_data()
    {
        QTest::addColumn<double>("idle");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("locks");
        QTest::newRow("15 s idle") << 15.0 << "" << false;
        QTest::newRow("15.1 s idle") << 15.1 << "" << true;
        QTest::newRow("10 min idle before the first poll") << 600.0 << "" << true;
        QTest::newRow("media playing") << 600.0 << "media" << false;
        QTest::newRow("camera running") << 600.0 << "camera" << false;
        QTest::newRow("microphone running") << 600.0 << "audio" << false;
        QTest::newRow("a key present") << 600.0 << "key" << false;
        QTest::newRow("screen already locked") << 600.0 << "locked" << false;
        QTest::newRow("screen state unknown") << 600.0 << "unknown" << true;
        QTest::newRow("nobody signed in by key") << 600.0 << "password" << false;
        QTest::newRow("signed in by password, the key present since") << 600.0 << "password, key seen" << true;
    }

    void aPollLocksOnlyWhenTheUserIsGone()
    {
        QFETCH(double, idle);
        QFETCH(QString, situation);
        QFETCH(bool, locks);
        WalkAwayFixture f;
        f.audio->setDevices({ Headset });
        f.video->setDevices({ Camera });
        f.media->setPlaying(situation == u"media");
        f.video->setRunning(Camera.id, situation == u"camera");
        f.audio->setRunning(Headset.id, situation == u"audio");
        f.key->setAuthenticated(situation == u"key");
        if (situation == u"locked" || situation == u"unknown") {
            f.lock->setLocked(situation == u"locked" ? std::optional<bool>(true) : std::nullopt);
        }
        if (situation.startsWith(u"password")) {
            f.ann().authentication().setAuthenticationState(State::authenticatedByPassword);
        }
        if (situation == u"password, key seen") {
            // Auto-lock is off here: the walk-away lock counts her as signed in by key all the same.
            f.key->setAuthenticated(true);
            settle();
            f.key->setAuthenticated(false);
            settle();
        }
        f.start();
        f.pollAndWait(idle);
        QCOMPARE(f.lock->lockRequestCount(), locks ? 1 : 0);
        QCOMPARE(f.display->turnOffCount(), locks ? 1 : 0);
        if (locks) {
            const QStringList lines = test::logLines(QMLogger::generic().category(), LogLevel::Default);
            QVERIFY(lines.contains(u"Idle time reached %1 0 media: false, camera: false, audio: false"_qs.arg(idle)));
            QVERIFY(lines.contains(u"Camera devices: [Integrated Camera]"_qs));
            QVERIFY(lines.contains(u"Key status: <private>"_qs));
        }
    }

    void presenceAndInputRestartTheReckoning()
    {
        WalkAwayFixture f;
        f.start();
        f.poll(10);
        QCOMPARE(f.walkAway->idleTimeOffset(), 0.0);
        f.media->setPlaying(true);
        f.poll(20);
        QCOMPARE(f.walkAway->idleTimeOffset(), 20.0);
        f.media->setPlaying(false);
        f.pollAndWait(35);
        QCOMPARE(f.lock->lockRequestCount(), 0);
        // Typing resets the session's counter: the smaller reading becomes the offset.
        f.poll(2);
        QCOMPARE(f.walkAway->idleTimeOffset(), 2.0);
        f.pollAndWait(17);
        QCOMPARE(f.lock->lockRequestCount(), 0);
        f.pollAndWait(17.5);
        QCOMPARE(f.lock->lockRequestCount(), 1);
        // The offset is kept after the lock.
        QCOMPARE(f.walkAway->idleTimeOffset(), 2.0);
    }

    void notificationsOfPresence_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("restarts");
        const QString browser = AppNotifications::browserActive.toString();
        QTest::newRow("browser active") << browser << QVariant(true) << true;
        QTest::newRow("browser inactive") << browser << QVariant(false) << false;
        QTest::newRow("browser value not a Bool") << browser << QVariant(u"true"_qs) << false;
        QTest::newRow("an authenticated key") << KeyDeviceKeys::keyRangeUpdated << QVariant(true) << true;
        QTest::newRow("a key away") << KeyDeviceKeys::keyRangeUpdated << QVariant(false) << false;
    }

    void notificationsOfPresence()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(bool, restarts);
        WalkAwayFixture f;
        f.start();
        f.poll(10);
        if (name == KeyDeviceKeys::keyRangeUpdated) {
            f.key->setAuthenticated(value.toBool());
        } else {
            auto box = std::make_unique<QObject>();
            box->setProperty(AppNotifications::browserActiveValueProperty, value);
            f.center.postOwned(name, std::move(box));
        }
        settleWalkAway();
        QCOMPARE(f.walkAway->idleTimeOffset(), restarts ? 10.0 : 0.0);
    }

    void withoutUnfrozenKeysAPollReadsNothing_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::newRow("no keys") << false;
        QTest::newRow("only a frozen key") << true;
    }

    void withoutUnfrozenKeysAPollReadsNothing()
    {
        QFETCH(bool, frozen);
        WalkAwayFixture f;
        if (frozen) {
            f.key->setIsFrozen(true);
        } else {
            f.ann().setKeys({});
        }
        f.start();
        f.pollAndWait(600);
        QCOMPARE(f.media->askedCount(), 0);
        QCOMPARE(f.walkAway->idleTime(), 0.0);
        QCOMPARE(f.lock->lockRequestCount(), 0);
    }

    void offOrSleepStopsPollingAndWakeRestartsAfterThreeSeconds()
    {
        WalkAwayFixture f;
        f.audio->setDevices({ Headset });
        f.start();
        QVERIFY(f.walkAway->isPolling());
        QCOMPARE(f.walkAway->audioDevices().size(), 1);

        f.settings->setLockOnWalkAway(false);
        QVERIFY(!f.walkAway->isPolling());
        QVERIFY(f.walkAway->audioDevices().isEmpty());
        f.settings->setLockOnWalkAway(true);
        QVERIFY(f.walkAway->isPolling());
        f.waitForLists();
        QCOMPARE(f.walkAway->audioDevices().size(), 1);

        f.events->simulate(platform::SessionEvent::willSleep);
        settleWalkAway();
        QVERIFY(!f.walkAway->isPolling());
        QVERIFY(f.walkAway->audioDevices().isEmpty());
        f.events->simulate(platform::SessionEvent::didWake);
        settleWalkAway();
        f.clock.advance(2900ms);
        QVERIFY(!f.walkAway->isPolling());
        f.clock.advance(100ms);
        QVERIFY(f.walkAway->isPolling());
        f.waitForLists();
        QCOMPARE(f.walkAway->audioDevices().size(), 1);
    }

    void aHeadsetPluggedInCountsThreeSecondsAfterItArrived_data()
    {
        QTest::addColumn<QString>("reporter");
        QTest::newRow("udev") << "usb";
        QTest::newRow("the sound server") << "audio";
    }

    void aHeadsetPluggedInCountsThreeSecondsAfterItArrived()
    {
        QFETCH(QString, reporter);
        WalkAwayFixture f;
        f.start();
        f.poll(5);
        f.audio->setDevices({ Headset });
        f.audio->setRunning(Headset.id, true);
        const int listings = f.audio->listingCount();
        if (reporter == u"usb") {
            f.usb->simulateBatch({ true, true, true });
        } else {
            f.audio->announceChange();
            f.audio->announceChange();
        }
        f.clock.advance(2900ms);
        settleWalkAway();
        QCOMPARE(f.audio->listingCount(), listings);
        f.clock.advance(100ms);
        f.waitForLists();
        QCOMPARE(f.audio->listingCount(), listings + 1);
        f.pollAndWait(600);
        QCOMPARE(f.lock->lockRequestCount(), 0);
        QCOMPARE(f.walkAway->idleTimeOffset(), 600.0);
    }

    void theSecondBeforeTheLockChecksAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("locks");
        QTest::newRow("nothing changed") << "" << true;
        QTest::newRow("walk-away turned off") << "off" << false;
        QTest::newRow("the key came back") << "key" << false;
        QTest::newRow("the user locked the screen") << "locked" << false;
    }

    void theSecondBeforeTheLockChecksAgain()
    {
        QFETCH(QString, change);
        QFETCH(bool, locks);
        WalkAwayFixture f;
        f.start();
        f.poll(20);
        if (change == u"off") {
            f.settings->setLockOnWalkAway(false);
        } else if (change == u"key") {
            f.key->setAuthenticated(true);
        } else if (change == u"locked") {
            f.lock->setLocked(true);
        }
        f.clock.advance(1s);
        settleWalkAway();
        QCOMPARE(f.lock->lockRequestCount(), locks ? 1 : 0);
    }

    void noNewRequestUntilTheSessionIsSeenLockedOrTenSecondsPassed()
    {
        WalkAwayFixture f;
        f.lock->setLockTakesEffect(false);
        f.start();
        f.pollAndWait(20); // decided at 3 s, asked at 4 s
        QCOMPARE(f.lock->lockRequestCount(), 1);
        f.clock.advance(8s); // polls at 6, 9 and 12 s, within ten seconds of the decision
        settleWalkAway();
        QCOMPARE(f.lock->lockRequestCount(), 1);
        f.clock.advance(4s); // the poll at 15 s decides again, asked at 16 s
        settleWalkAway();
        QCOMPARE(f.lock->lockRequestCount(), 2);

        // A failed request is logged, and then the next poll asks again without waiting.
        f.lock->setFailLock(true);
        f.clock.advance(12s); // the poll at 27 s decides, the request at 28 s fails
        settleWalkAway();
        QCOMPARE(f.lock->lockRequestCount(), 3);
        QVERIFY(
            test::logLines(QMLogger::generic().category(), LogLevel::Error).contains(u"Failed to lock the session"_qs));
        f.clock.advance(3s); // the poll at 30 s asks at 31 s
        settleWalkAway();
        QCOMPARE(f.lock->lockRequestCount(), 4);
    }

    void anUnreadableIdleTimeNeverLocksAndIsLoggedOnce()
    {
        WalkAwayFixture f(false);
        f.start();
        for (int i = 0; i < 3; ++i) {
            f.pollAndWait(600);
        }
        QCOMPARE(f.lock->lockRequestCount(), 0);
        QCOMPARE(test::logLines(QMLogger::generic().category(), LogLevel::Error)
                     .count(u"The input idle time cannot be read: walk-away never locks this session"_qs),
            1);
    }

    // Both at a minute: the vault locks first, which takes Ann out of the key sign-in; the session
    // still locks, because the auto-lock monitor locked her since her key left.
    void aUserTheAutoLockLockedSinceTheKeysLeftStillCounts()
    {
        WalkAwayFixture f;
        f.group->setValue(SettingsKeys::lockOnWalkAwayInterval, Timeout::oneMinute);
        f.group->setValue(SettingsKeys::autolockAppInterval, AppSettings::AutolockAppInterval::oneMinute);
        f.key->setAuthenticated(true);
        settleWalkAway();
        f.start();
        f.key->setAuthenticated(false);
        settleWalkAway();
        f.clock.advance(60s);
        QVERIFY(!f.ann().authenticated());
        QVERIFY(f.autolock->lockedSinceKeysLeft(WalkAwayAnn));
        f.pollAndWait(61);
        QCOMPARE(f.lock->lockRequestCount(), 1);

        // Once her key is back the mark is gone.
        f.key->setAuthenticated(true);
        settleWalkAway();
        QVERIFY(!f.autolock->lockedSinceKeysLeft(WalkAwayAnn));
    }
};

QTEST_GUILESS_MAIN(TestLockOnWalkAway)
#include "TestLockOnWalkAway.moc"
