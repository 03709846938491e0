#include <QTest>

#include "app/Composition/CoreRegistrations.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Proximity/AutolockMonitor.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedKey.h"

using namespace quillmar;
using namespace std::chrono_literals;
using Interval = AppSettings::AutolockAppInterval;
using State = User::AuthenticationState;

namespace {

const UserId Ann = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
const UserId Bob = *UserId::fromString(u"22222222-2222-4222-8222-222222222222");

// One signed-in account per user id, each with one scripted key, signed in by its key while the key
// is present; the monitor is made last, as the application does.
struct AutolockFixture {
    test::ManualClock clock;
    NotificationCenter center;
    std::shared_ptr<platform::MemorySettingsStore> group = std::make_shared<platform::MemorySettingsStore>(u"g"_qs);
    std::shared_ptr<AppSettings> settings
        = std::make_shared<AppSettings>(group, std::make_shared<platform::MemorySettingsStore>(u"s"_qs));
    std::shared_ptr<UserStore> store
        = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
    QHash<UserId, std::shared_ptr<test::ScriptedKey>> keys;
    std::unique_ptr<AutolockMonitor> monitor;

    explicit AutolockFixture(Interval interval, const QList<UserId>& ids = { Ann })
    {
        group->setValue(SettingsKeys::autolockAppInterval, interval);
        UserEnvironment environment;
        environment.authentication.settings = group;
        environment.authentication.clock = &clock;
        KeyEnvironment keyEnvironment;
        keyEnvironment.clock = &clock;
        keyEnvironment.notificationCenter = &center;
        QList<std::shared_ptr<User>> users;
        int n = 0;
        for (const UserId& id : ids) {
            auto key
                = test::ScriptedKey::make(u"Key"_qs, id, u"0A:1B:2C:3D:4E:0"_qs + QString::number(n++), keyEnvironment);
            key->setAuthenticated(true);
            auto user = User::make(u"u@example.com"_qs, u"U"_qs, id, { key }, environment);
            user->authentication().setAuthenticationState(State::authenticatedByKey);
            keys.insert(id, key);
            users << user;
        }
        store->setUsers(users);
        monitor = std::make_unique<AutolockMonitor>(store, settings, center, clock);
    }

    User& user(const UserId& id = Ann) { return *store->getUser(id); }
    // A key's presence changes, and the monitor hears of it as it would in the application.
    void keyPresent(bool present, const UserId& id = Ann)
    {
        keys.value(id)->setAuthenticated(present);
        QCoreApplication::processEvents();
    }
    bool locked(const UserId& id = Ann) { return user(id).manuallyLocked() && !user(id).authenticated(); }
};

} // namespace

class TestAutolockMonitor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void locksOnceTheIntervalHasRunOutSinceTheKeyLeft_data()
    {
        QTest::addColumn<Interval>("interval");
        QTest::addColumn<int>("seconds");
        QTest::newRow("15 s") << Interval::fifteenSeconds << 15;
        QTest::newRow("30 s") << Interval::thirtySeconds << 30;
        QTest::newRow("60 s") << Interval::oneMinute << 60;
        QTest::newRow("120 s") << Interval::twoMinutes << 120;
        QTest::newRow("300 s") << Interval::fiveMinutes << 300;
    }

    void locksOnceTheIntervalHasRunOutSinceTheKeyLeft()
    {
        QFETCH(Interval, interval);
        QFETCH(int, seconds);
        AutolockFixture f(interval);
        QVERIFY(!f.monitor->hasTimer(Ann));
        f.keyPresent(false);
        QVERIFY(f.monitor->hasTimer(Ann));
        f.clock.advance(std::chrono::seconds(seconds) - 1ms);
        QVERIFY(!f.locked());
        QCOMPARE(f.user().authenticationState(), State::authenticatedByKey);
        f.clock.advance(1ms);
        QVERIFY(f.locked());
        // Locked into what the settings and keys call for: the key is unfrozen, so the gate searches.
        QCOMPARE(f.user().authenticationState(), State::requireFob);
        QVERIFY(!f.monitor->hasTimer(Ann));
    }

    void aKeyBackInTimeKeepsTheVaultOpen()
    {
        AutolockFixture f(Interval::oneMinute);
        f.keyPresent(false);
        f.clock.advance(50s);
        f.keyPresent(true);
        QVERIFY(!f.monitor->hasTimer(Ann));
        f.clock.advance(60s);
        QVERIFY(!f.locked());
        QVERIFY(f.user().authenticated());
    }

    void laterEventsLeaveTheRunningTimerAlone()
    {
        AutolockFixture f(Interval::oneMinute);
        f.keyPresent(false);
        f.clock.advance(5s);
        f.keyPresent(false);
        f.clock.advance(55s);
        QVERIFY(f.locked());
    }

    void aRunningTimerKeepsItsInterval()
    {
        AutolockFixture f(Interval::fiveMinutes);
        f.keyPresent(false);
        f.settings->setAutolockAppInterval(Interval::fifteenSeconds);
        f.clock.advance(60s);
        QVERIFY(!f.locked());
        f.clock.advance(240s);
        QVERIFY(f.locked());
    }

    void neverCancelsEveryTimerAndLocksNobody()
    {
        AutolockFixture f(Interval::oneMinute, { Ann, Bob });
        f.keyPresent(false, Ann);
        f.keyPresent(false, Bob);
        QVERIFY(f.monitor->hasTimer(Ann) && f.monitor->hasTimer(Bob));
        f.settings->setAutolockAppInterval(Interval::never);
        QVERIFY(!f.monitor->hasTimer(Ann) && !f.monitor->hasTimer(Bob));
        f.keyPresent(true, Ann);
        f.keyPresent(false, Ann);
        f.clock.advance(600s);
        QVERIFY(!f.locked(Ann));
        QVERIFY(!f.locked(Bob));
        QCOMPARE(f.clock.activeTimerCount(), 0);
    }

    void onlyUsersSignedInByKeyWithAnUnfrozenKeyAreLocked_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("frozen");
        QTest::newRow("signed in by password, no key present since") << State::authenticatedByPassword << false;
        QTest::newRow("signed in by biometrics") << State::authenticatedByBiometric << false;
        QTest::newRow("signed in by key, key frozen") << State::authenticatedByKey << true;
    }

    void onlyUsersSignedInByKeyWithAnUnfrozenKeyAreLocked()
    {
        QFETCH(State, state);
        QFETCH(bool, frozen);
        AutolockFixture f(Interval::fifteenSeconds);
        f.keys.value(Ann)->setIsFrozen(frozen);
        f.keyPresent(false);
        f.user().authentication().setAuthenticationState(state);
        f.keyPresent(false);
        QVERIFY(!f.monitor->hasTimer(Ann));
        f.clock.advance(60s);
        QVERIFY(!f.user().manuallyLocked());
        QCOMPARE(f.user().authenticationState(), state);
    }

    void leavingTheKeyStateDisarms()
    {
        AutolockFixture f(Interval::oneMinute);
        f.keyPresent(false);
        f.user().passwordConfirmed();
        f.keyPresent(false);
        QVERIFY(!f.monitor->hasTimer(Ann));
        f.clock.advance(120s);
        QCOMPARE(f.user().authenticationState(), State::authenticatedByPassword);
        QVERIFY(!f.user().manuallyLocked());
    }

    void aTimerFiringAfterEveryKeyWasFrozenLocksNothing()
    {
        AutolockFixture f(Interval::oneMinute);
        f.keyPresent(false);
        // Its announcement is still queued when the timer fires.
        f.keys.value(Ann)->setIsFrozen(true);
        f.clock.advance(60s);
        QVERIFY(!f.user().manuallyLocked());
        QCOMPARE(f.user().authenticationState(), State::authenticatedByKey);
    }

    void theApplicationMakesOneRealMonitor()
    {
        AutolockFixture f(Interval::oneMinute);
        ServiceContainer container(&registerCoreServices, ServiceContext::Application);
        container.overrideInstance(ServiceKeys::userStore, f.store);
        container.overrideInstance(ServiceKeys::appSettings, f.settings);
        const auto monitor = container.resolve(ServiceKeys::autolockMonitor);
        QVERIFY(dynamic_cast<AutolockMonitor*>(monitor.get()));
        QCOMPARE(container.resolve(ServiceKeys::autolockMonitor), monitor);
    }

    void eachUserHasATimerOfItsOwn()
    {
        AutolockFixture f(Interval::thirtySeconds, { Ann, Bob });
        f.keyPresent(false, Ann);
        f.clock.advance(20s);
        f.keyPresent(false, Bob);
        f.clock.advance(10s);
        QVERIFY(f.locked(Ann));
        QVERIFY(!f.locked(Bob));
        f.clock.advance(20s);
        QVERIFY(f.locked(Bob));
    }
};

QTEST_GUILESS_MAIN(TestAutolockMonitor)
#include "TestAutolockMonitor.moc"
