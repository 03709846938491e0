#include <QCoreApplication>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "core/Account/AuthenticationClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/FobCentral/FobCentralManager.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/KeyDeviceKeys.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/PasswordEditing/PasswordProtectedViewModel.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Session/memory/ManualSleepLockEvents.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeBluez.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PrivateDBusDaemon.h"
#include "tests/support/SimulatedFob.h"

using namespace quillmar;
using namespace std::chrono_literals;

namespace {

const SerialNumber RestartFobSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const EncryptionKey RestartFobKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
const QDateTime RestartStart(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
const UserId RestartAnnId = *UserId::fromString(u"00000000-0000-4000-8000-000000000001"_qs);
const QString RestartFobAddress = u"F0:B0:00:00:00:01"_qs;

// BlueZ with the adapter on and the fob as a device it knows.
std::unique_ptr<test::FakeBluez> startBluez(const QDBusConnection& bus, QString& fobPath, bool queue = false)
{
    auto bluez = std::make_unique<test::FakeBluez>(bus);
    bluez->addAdapter(true);
    test::FakeBluez::DeviceDescription fob;
    fob.address = RestartFobAddress;
    fobPath = bluez->addDevice(fob);
    if (!bluez->start(queue)) {
        return {};
    }
    return bluez;
}

} // namespace

// A vault locked by hand with the fob on the desk, while the Bluetooth adapter is switched off and on
// and BlueZ is replaced under its bus name: the fob central over the BlueZ backend against a fake
// BlueZ on a private bus, Ann's account and the password gate's model, on one manual clock.
class TestHandLockAcrossRadioRestarts : public QObject {
    Q_OBJECT

    test::PrivateDBusDaemon m_daemon;

private Q_SLOTS:
    void initTestCase()
    {
        if (const auto failure = m_daemon.start()) {
            QSKIP(qPrintable(*failure));
        }
    }

    void aRadioRestartIsNoDepartureOfTheFob()
    {
        const QDBusConnection bluezBus = m_daemon.connect(u"bluez"_qs);
        const QDBusConnection successorBus = m_daemon.connect(u"bluez"_qs);
        const QDBusConnection backendBus = m_daemon.connect(u"backend"_qs);
        const auto disconnect = qScopeGuard([&] {
            for (const QDBusConnection& bus : { bluezBus, successorBus, backendBus }) {
                QDBusConnection::disconnectFromBus(bus.name());
            }
        });
        QString fobPath;
        std::unique_ptr<test::FakeBluez> bluez = startBluez(bluezBus, fobPath);
        QVERIFY(bluez);
        test::FakeBluez* heard = bluez.get();

        test::ManualClock clock;
        clock.setNow(RestartStart);
        NotificationCenter center;
        test::FakeWebService web;
        const auto keychain = std::make_shared<platform::MemoryKeychain>();
        const auto group = std::make_shared<platform::MemorySettingsStore>(u"g"_qs);
        const auto reader = std::make_shared<platform::MemoryBiometrics>();
        UserEnvironment environment;
        environment.authentication.settings = group;
        environment.authentication.clock = &clock;
        environment.keys.clock = &clock;
        environment.keys.notificationCenter = &center;
        const auto store = std::make_shared<UserStore>(keychain, environment);
        const auto fob = std::make_shared<Fob>(u"Keys"_qs, RestartAnnId, RestartFobSerial, RestartFobKey, 0.0,
            FirmwareVersion(731), std::nullopt, nullptr, environment.keys);
        const auto ann = User::make(u"ann@example.com"_qs, u"Ann"_qs, RestartAnnId, { fob }, environment);
        store->setUsers({ ann });

        const auto radio = std::make_shared<platform::BluezBluetoothRadio>(backendBus, nullptr,
            [&heard](const QString& adapter, const QString& address) { return heard->linkRssi(adapter, address); });
        FobCentralManager central(radio, store, std::make_shared<AuthenticationClient>(web.makeClient()),
            std::make_shared<LocalLockId>(keychain), clock);
        PasswordProtectedViewModel::Dependencies gateDependencies;
        gateDependencies.userStore = store;
        gateDependencies.networkClient = web.makeClient();
        gateDependencies.sleepMonitor
            = std::make_shared<SleepMonitor>(std::make_shared<platform::ManualSleepLockEvents>());
        gateDependencies.settings = group;
        gateDependencies.makeBiometricAuth
            = [reader] { return std::make_shared<BiometricAuth>([reader] { return reader->makeContext(); }); };
        gateDependencies.makeBiometricContext = [reader] { return reader->makeContext(); };
        gateDependencies.clock = &clock;
        PasswordProtectedViewModel gate(gateDependencies);
        // What the gate's screen does with every range change of a key.
        const ObservationToken observation = center.observe(KeyDeviceKeys::keyRangeUpdated, &gate,
            [&gate, &ann](const Notification& notification) { gate.keyRangeUpdated(ann, notification.object); });

        // Time goes by a second at a time; each second the fob advertises once, and while BlueZ can
        // hear it the test waits until the fob central has taken the advertisement.
        test::SimulatedFob simulated(RestartFobSerial, RestartFobKey, 731, KeyMode::unlocking, RestartStart);
        QSignalSpy readings(fob.get(), &Key::rssiChanged);
        const auto pass = [&](std::chrono::seconds time, bool advertising) {
            for (std::chrono::seconds elapsed = 0s; elapsed < time; elapsed += 1s) {
                if (advertising) {
                    const qsizetype before = readings.size();
                    heard->advertise(fobPath, -60, simulated.advertisement().mid(2));
                    if (!QTest::qWaitFor([&] { return readings.size() > before; })) {
                        return false;
                    }
                }
                QCoreApplication::processEvents();
                simulated.clock().advance(1s);
                clock.advance(1s);
            }
            QCoreApplication::processEvents();
            return true;
        };
        const auto lockedWithTheFobPresent = [&] {
            return fob->authenticated() && ann->heldByHandLock(*fob) && !ann->authenticated()
                && !test::await(ann->authenticate(gateDependencies.makeBiometricAuth()));
        };

        QTRY_VERIFY(heard->discovering());
        QVERIFY(pass(5s, true));
        QTRY_COMPARE(ann->authenticationState(), User::AuthenticationState::authenticatedByKey);

        // Locked by hand with the fob on the desk.
        store->lockApp();
        QVERIFY(pass(3s, true));
        QVERIFY(lockedWithTheFobPresent());

        // The adapter off for 4 s and on again; the fob goes on advertising, heard again once on.
        heard->setPowered(false);
        QTRY_COMPARE(radio->state(), platform::BluetoothRadio::State::poweredOff);
        QVERIFY(!fob->inRange());
        QVERIFY(pass(4s, false));
        heard->setPowered(true);
        QTRY_COMPARE(radio->state(), platform::BluetoothRadio::State::poweredOn);
        QTRY_VERIFY(heard->discovering());
        QVERIFY(pass(3s, true));
        QVERIFY(lockedWithTheFobPresent());

        // BlueZ restarted: the new one takes the bus name straight from the old one.
        QString successorFobPath;
        std::unique_ptr<test::FakeBluez> successor = startBluez(successorBus, successorFobPath, true);
        QVERIFY(successor);
        bluez.reset();
        heard = successor.get();
        fobPath = successorFobPath;
        QTRY_VERIFY(heard->discovering());
        QCOMPARE(radio->state(), platform::BluetoothRadio::State::poweredOn);
        QVERIFY(pass(35s, true));
        QVERIFY(lockedWithTheFobPresent());

        // Ann takes the fob away: out of range 30 s after its last advertisement, and back it opens the
        // vault without the password.
        QVERIFY(pass(30s, false));
        QVERIFY(!fob->inRange());
        QVERIFY(!ann->heldByHandLock(*fob));
        QVERIFY(!ann->authenticated());
        QVERIFY(pass(1s, true));
        QTRY_COMPARE(ann->authenticationState(), User::AuthenticationState::authenticatedByKey);

        // Locked by hand once more, the password opens the vault with the fob still on the desk.
        store->lockApp();
        QVERIFY(pass(2s, true));
        QVERIFY(lockedWithTheFobPresent());
        web.on("POST", u"/api/login"_qs,
            test::FakeWebService::Response::json(
                QJsonObject { { "status", 0 }, { "email", "ann@example.com" }, { "name", "Ann" },
                    { "userId", RestartAnnId.uuidString() }, { "loginId", RestartAnnId.uuidString() } }));
        gate.setPassword(u"correct horse"_qs);
        test::await(gate.confirmPassword(ann));
        QCOMPARE(ann->authenticationState(), User::AuthenticationState::authenticatedByPassword);
        QVERIFY(!ann->heldByHandLock(*fob));
    }
};

QTEST_GUILESS_MAIN(TestHandLockAcrossRadioRestarts)
#include "TestHandLockAcrossRadioRestarts.moc"
