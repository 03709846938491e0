#include <QTest>

#include "app/Proximity/AutolockMonitor.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/FobCentral/FobCentralManager.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/SettingsKeys.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/PasswordEditing/PasswordProtectedViewModel.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/FakeWebService.h"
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

} // namespace

// A user signed in by fob walks away and comes back: the fob central on the simulated radio, the
// auto-lock monitor and the password gate's model share one manual clock, as in the application they
// share the system's.
class TestWalkAwayByFob : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;
    NotificationCenter m_center;
    test::FakeWebService m_web;
    std::shared_ptr<platform::MemoryKeychain> m_keychain = std::make_shared<platform::MemoryKeychain>();
    std::shared_ptr<platform::MemorySettingsStore> m_group = std::make_shared<platform::MemorySettingsStore>(u"g"_qs);
    std::shared_ptr<platform::MemoryBiometrics> m_reader = std::make_shared<platform::MemoryBiometrics>();
    std::shared_ptr<platform::ManualSleepLockEvents> m_events = std::make_shared<platform::ManualSleepLockEvents>();
    std::shared_ptr<platform::MemoryBluetoothRadio> m_radio = std::make_shared<platform::MemoryBluetoothRadio>();

private Q_SLOTS:
    void theGateClosesAfterTheFobLeavesAndOpensByKeyWhenItReturns()
    {
        m_clock.setNow(Start);
        m_group->setValue(SettingsKeys::autolockAppInterval, AppSettings::AutolockAppInterval::oneMinute);
        UserEnvironment environment;
        environment.authentication.settings = m_group;
        environment.authentication.clock = &m_clock;
        environment.keys.clock = &m_clock;
        environment.keys.notificationCenter = &m_center;
        auto store = std::make_shared<UserStore>(m_keychain, environment);
        auto fob = std::make_shared<Fob>(
            u"Keys"_qs, AnnId, FobSerial, FobKey, 0.0, FirmwareVersion(731), std::nullopt, nullptr, environment.keys);
        auto ann = User::make(u"ann@example.com"_qs, u"Ann"_qs, AnnId, { fob }, environment);
        store->setUsers({ ann });

        FobCentralManager central(m_radio, store, std::make_shared<AuthenticationClient>(m_web.makeClient()),
            std::make_shared<LocalLockId>(m_keychain), m_clock);
        AutolockMonitor monitor(store,
            std::make_shared<AppSettings>(m_group, std::make_shared<platform::MemorySettingsStore>(u"s"_qs)), m_center,
            m_clock);
        PasswordProtectedViewModel::Dependencies gateDependencies;
        gateDependencies.userStore = store;
        gateDependencies.networkClient = m_web.makeClient();
        gateDependencies.sleepMonitor = std::make_shared<SleepMonitor>(m_events);
        gateDependencies.settings = m_group;
        gateDependencies.makeBiometricAuth = [reader = m_reader] {
            return std::make_shared<BiometricAuth>([reader] { return reader->makeContext(); });
        };
        gateDependencies.makeBiometricContext = [reader = m_reader] { return reader->makeContext(); };
        gateDependencies.clock = &m_clock;
        PasswordProtectedViewModel gate(gateDependencies);
        // What the gate's view does with every range change of a key.
        const ObservationToken gateObservation = m_center.observe(KeyDeviceKeys::keyRangeUpdated, this,
            [&](const Notification& notification) { gate.keyRangeUpdated(ann, notification.object); });
        settleFob();

        test::SimulatedFob simulated(FobSerial, FobKey, 731, KeyMode::unlocking, Start);
        const auto peripheral = m_radio->peripheral(QUuid::createUuid());
        peripheral->setGattTable(simulated.gattTable());
        const auto pass = [&](std::chrono::seconds time, bool advertising) {
            for (std::chrono::seconds elapsed = 0s; elapsed < time; elapsed += 1s) {
                if (advertising) {
                    m_radio->advertise(peripheral, simulated.report(), -60);
                }
                settleFob();
                simulated.clock().advance(1s);
                m_clock.advance(1s);
            }
            settleFob();
        };

        // At the computer: the fob's advertisements let the user in by key.
        pass(5s, true);
        QTRY_COMPARE(ann->authenticationState(), State::authenticatedByKey);
        QVERIFY(fob->authenticated());

        // Away: out of range 30 s after the last advertisement, locked a minute after that.
        // The last advertisement went out a second before the walk began.
        pass(28s, false);
        QVERIFY(fob->inRange());
        pass(1s, false);
        QVERIFY(!fob->inRange());
        QVERIFY(monitor.hasTimer(AnnId));
        pass(59s, false);
        QCOMPARE(ann->authenticationState(), State::authenticatedByKey);
        pass(1s, false);
        QVERIFY(ann->manuallyLocked());
        QVERIFY(!ann->authenticated());

        // Back: the first advertisement brings the fob into range and the gate opens by key, no password.
        pass(1s, true);
        QVERIFY(fob->authenticated());
        QTRY_COMPARE(ann->authenticationState(), State::authenticatedByKey);
        QVERIFY(!ann->manuallyLocked());
        QVERIFY(!monitor.hasTimer(AnnId));
    }
};

QTEST_GUILESS_MAIN(TestWalkAwayByFob)
#include "TestWalkAwayByFob.moc"
