#include <QJsonObject>
#include <QTest>

#include "app/Proximity/AutolockMonitor.h"
#include "app/Shell/AppManager.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/FobCentral/FobCentralManager.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/PasswordEditing/PasswordProtectedViewModel.h"
#include "core/VaultSessions/VaultStateManagerProtocol.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/KeyWatchingGate.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SimulatedFob.h"

using namespace quillmar;
using namespace std::chrono_literals;
using State = User::AuthenticationState;

namespace {

const SerialNumber FobSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const EncryptionKey FobKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
const QDateTime Start(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
const UserId AnnId = *UserId::fromString(u"00000000-0000-4000-8000-000000000001"_qs);

void settleFob()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
}

// The fob central on the simulated radio, the auto-lock monitor and the password gate's model share
// one manual clock, as in the application they share the system's. Ann and her fob are made first;
// `start()` makes the services over the store as it then is.
struct RadioBench {
    test::ManualClock clock;
    NotificationCenter center;
    test::FakeWebService web;
    std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
    std::shared_ptr<platform::MemorySettingsStore> group = std::make_shared<platform::MemorySettingsStore>(u"g"_qs);
    std::shared_ptr<platform::MemoryBiometrics> reader = std::make_shared<platform::MemoryBiometrics>();
    std::shared_ptr<platform::ManualSleepLockEvents> events = std::make_shared<platform::ManualSleepLockEvents>();
    std::shared_ptr<platform::MemoryBluetoothRadio> radio = std::make_shared<platform::MemoryBluetoothRadio>();
    UserEnvironment environment;
    std::shared_ptr<UserStore> store;
    std::shared_ptr<Fob> fob;
    std::shared_ptr<User> ann;
    std::shared_ptr<FobCentralManager> central;
    std::unique_ptr<AutolockMonitor> monitor;
    std::unique_ptr<PasswordProtectedViewModel> gate;
    ObservationToken gateObservation;
    test::SimulatedFob simulated { FobSerial, FobKey, 731, KeyMode::unlocking, Start };
    std::shared_ptr<platform::MemoryBluetoothPeripheral> peripheral = radio->peripheral(QUuid::createUuid());

    RadioBench()
    {
        clock.setNow(Start);
        group->setValue(SettingsKeys::autolockAppInterval, AppSettings::AutolockAppInterval::oneMinute);
        environment.authentication.settings = group;
        environment.authentication.clock = &clock;
        environment.keys.clock = &clock;
        environment.keys.notificationCenter = &center;
        store = std::make_shared<UserStore>(keychain, environment);
        fob = std::make_shared<Fob>(
            u"Keys"_qs, AnnId, FobSerial, FobKey, 0.0, FirmwareVersion(731), std::nullopt, nullptr, environment.keys);
        ann = User::make(u"ann@example.com"_qs, u"Ann"_qs, AnnId, { fob }, environment);
        peripheral->setGattTable(simulated.gattTable());
    }

    void start()
    {
        central = std::make_shared<FobCentralManager>(radio, store,
            std::make_shared<AuthenticationClient>(web.makeClient()), std::make_shared<LocalLockId>(keychain), clock);
        monitor = std::make_unique<AutolockMonitor>(store,
            std::make_shared<AppSettings>(group, std::make_shared<platform::MemorySettingsStore>(u"s"_qs)), center,
            clock);
        gate = std::make_unique<PasswordProtectedViewModel>(test::gateDependencies(
            store, web.makeClient(), group, reader, clock, std::make_shared<SleepMonitor>(events)));
        gateObservation = test::handKeyRangesToGate(center, *gate, ann);
        settleFob();
    }

    // Time goes by a second at a time, the fob advertising once a second or silent.
    void pass(std::chrono::seconds time, bool advertising)
    {
        for (std::chrono::seconds elapsed = 0s; elapsed < time; elapsed += 1s) {
            if (advertising) {
                radio->advertise(peripheral, simulated.report(), -60);
            }
            settleFob();
            simulated.clock().advance(1s);
            clock.advance(1s);
        }
        settleFob();
    }

    // Ann walks away: the fob goes out of range 30 s after its last advertisement, which went out a
    // second before the walk began.
    void fobLeaves()
    {
        pass(29s, false);
        QVERIFY(!fob->inRange());
    }

    bool lockedByMonitor() const { return ann->manuallyLocked() && !ann->authenticated(); }
};

} // namespace

class TestWalkAwayByFob : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A user signed in by fob walks away and comes back.
    void theGateClosesAfterTheFobLeavesAndOpensByKeyWhenItReturns()
    {
        RadioBench b;
        b.store->setUsers({ b.ann });
        b.start();

        // At the computer: the fob's advertisements let the user in by key.
        b.pass(5s, true);
        QTRY_COMPARE(b.ann->authenticationState(), State::authenticatedByKey);
        QVERIFY(b.fob->authenticated());

        // Away: out of range 30 s after the last advertisement, locked a minute after that.
        // The last advertisement went out a second before the walk began.
        b.pass(28s, false);
        QVERIFY(b.fob->inRange());
        b.pass(1s, false);
        QVERIFY(!b.fob->inRange());
        QVERIFY(b.monitor->hasTimer(AnnId));
        b.pass(59s, false);
        QCOMPARE(b.ann->authenticationState(), State::authenticatedByKey);
        b.pass(1s, false);
        QVERIFY(b.ann->manuallyLocked());
        QVERIFY(!b.ann->authenticated());

        // Back: the first advertisement brings the fob into range and the gate opens by key, no password.
        b.pass(1s, true);
        QVERIFY(b.fob->authenticated());
        QTRY_COMPARE(b.ann->authenticationState(), State::authenticatedByKey);
        QVERIFY(!b.ann->manuallyLocked());
        QVERIFY(!b.monitor->hasTimer(AnnId));
    }

    // "Lock Quillmar" with the fob on the desk: the fob's next advertisements must not open the vault
    // again. Only the fob's leaving (its out-of-range timeout) and coming back does.
    void aVaultLockedByHandStaysLockedWhileTheFobStaysAndOpensWhenItReturns()
    {
        RadioBench b;
        b.store->setUsers({ b.ann });
        b.start();
        b.pass(5s, true);
        QTRY_COMPARE(b.ann->authenticationState(), State::authenticatedByKey);

        // Locked twice in a row, as a user does who saw nothing happen the first time.
        b.store->lockApp();
        b.gate->gateAppeared(b.ann);
        b.pass(1s, true);
        QVERIFY(b.fob->authenticated());
        b.store->lockApp();
        QVERIFY(!b.ann->authenticated());
        QVERIFY(b.ann->manuallyLocked());

        // Five minutes at the desk, the fob advertising all along, and the displays sleeping once
        // (which asks every present key to show itself again): still locked, and the gate offers no
        // attempt of its own.
        b.pass(150s, true);
        b.fob->recheckPresence();
        b.pass(150s, true);
        QVERIFY(b.fob->authenticated());
        QVERIFY(!b.ann->authenticated());
        QVERIFY(b.ann->manuallyLocked());
        QVERIFY(b.gate->showBiometricIcon());
        QVERIFY(!b.monitor->hasTimer(AnnId));

        // The fob leaves for real, then comes back: the vault opens by key.
        b.fobLeaves();
        QVERIFY(!b.ann->authenticated());
        b.pass(1s, true);
        QTRY_COMPARE(b.ann->authenticationState(), State::authenticatedByKey);
        QVERIFY(!b.ann->manuallyLocked());

        // That return ended the hand lock: the next walk-away locks and the return opens as always.
        b.fobLeaves();
        b.pass(60s, false);
        QVERIFY(b.lockedByMonitor());
        b.pass(1s, true);
        QTRY_COMPARE(b.ann->authenticationState(), State::authenticatedByKey);
    }

    // Signed in by password (a pairing, a key added later, or the password after a lock by hand): once
    // the fob has been seen, its leaving locks the vault after the auto-lock interval, as for a user
    // signed in by the fob.
    void aPasswordSignInLocksOnceAFobSeenSinceHasLeft_data()
    {
        QTest::addColumn<QString>("signIn");
        QTest::newRow("fob paired at the sign-in") << u"paired"_qs;
        QTest::newRow("fob added after the sign-in") << u"added"_qs;
        QTest::newRow("password after a lock by hand, fob present") << u"handLock"_qs;
    }

    void aPasswordSignInLocksOnceAFobSeenSinceHasLeft()
    {
        QFETCH(QString, signIn);
        RadioBench b;
        const auto appManager = [&b] {
            AppManager::Services services;
            services.userStore = b.store;
            services.networkClient = b.web.makeClient();
            services.localLockId = std::make_shared<LocalLockId>(b.keychain);
            services.vaultStateManager = [] { return std::shared_ptr<VaultStateManagerProtocol>(); };
            services.fobCentralManager = [central = b.central] { return central; };
            return std::make_unique<AppManager>(services);
        };

        if (signIn == u"handLock"_qs) {
            b.store->setUsers({ b.ann });
            b.start();
            b.pass(5s, true);
            QTRY_COMPARE(b.ann->authenticationState(), State::authenticatedByKey);
            b.store->lockApp();
            b.pass(5s, true);
            QVERIFY(b.fob->authenticated());
            b.web.on("POST", u"/api/login"_qs,
                test::FakeWebService::Response::json(QJsonObject { { "status", 0 }, { "email", "ann@example.com" },
                    { "name", "Ann" }, { "userId", AnnId.uuidString() }, { "loginId", AnnId.uuidString() } }));
            b.gate->setPassword(u"correct horse"_qs);
            test::await(b.gate->confirmPassword(b.ann));
            // No key event comes: the fob was in range all along.
            b.pass(5s, true);
        } else {
            b.ann = User::make(u"ann@example.com"_qs, u"Ann"_qs, AnnId, {}, b.environment);
            b.start();
            const std::unique_ptr<AppManager> manager = appManager();
            // As the pairing page does: the key joins the user, the fob central hears of it, and the
            // sign-in completes (or, for a key added later, the sign-in came first).
            const auto pair = [&b] {
                b.ann->addKey(b.fob);
                b.central->didAddFob(b.fob);
            };
            if (signIn == u"paired"_qs) {
                pair();
                manager->completeSignIn(b.ann);
            } else {
                manager->completeSignIn(b.ann);
                b.pass(5s, true);
                pair();
            }
            b.pass(5s, true);
            QVERIFY(b.fob->authenticated());
        }
        QCOMPARE(b.ann->authenticationState(), State::authenticatedByPassword);

        b.fobLeaves();
        QVERIFY(b.monitor->hasTimer(AnnId));
        QVERIFY(b.monitor->countsAsSignedInByKey(AnnId));
        b.pass(59s, false);
        QCOMPARE(b.ann->authenticationState(), State::authenticatedByPassword);
        b.pass(1s, false);
        QVERIFY(b.lockedByMonitor());

        // Back with the fob: opened by key, as after any auto-lock.
        b.pass(1s, true);
        QTRY_COMPARE(b.ann->authenticationState(), State::authenticatedByKey);
    }

    // A user signed in by password whose fob has not been seen since keeps the old rule: nothing locks.
    void aPasswordSignInWithoutTheFobSeenLocksNothing()
    {
        RadioBench b;
        b.store->setUsers({ b.ann });
        b.start();
        b.ann->passwordConfirmed();
        b.pass(200s, false);
        QVERIFY(!b.monitor->countsAsSignedInByKey(AnnId));
        QVERIFY(!b.monitor->hasTimer(AnnId));
        QCOMPARE(b.ann->authenticationState(), State::authenticatedByPassword);
    }
};

QTEST_GUILESS_MAIN(TestWalkAwayByFob)
#include "TestWalkAwayByFob.moc"
