#include <QCoreApplication>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "core/Account/AuthenticationClient.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/FobCentral/FobCentralManager.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/PasswordEditing/PasswordProtectedViewModel.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeBluez.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/KeyWatchingGate.h"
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

// Ann's account with her fob, the fob central over the BlueZ backend against a fake BlueZ on a private
// bus, and the password gate's model, on one manual clock.
class Desk {
public:
    Desk(const QDBusConnection& bluezBus, const QDBusConnection& backendBus)
        : bluez(startBluez(bluezBus, fobPath))
        , heard(bluez.get())
        , simulated(RestartFobSerial, RestartFobKey, 731, KeyMode::unlocking, RestartStart)
    {
        clock.setNow(RestartStart);
        environment.authentication.settings = group;
        environment.authentication.clock = &clock;
        environment.keys.clock = &clock;
        environment.keys.notificationCenter = &center;
        store = std::make_shared<UserStore>(keychain, environment);
        fob = std::make_shared<Fob>(u"Keys"_qs, RestartAnnId, RestartFobSerial, RestartFobKey, 0.0,
            FirmwareVersion(731), std::nullopt, nullptr, environment.keys);
        ann = User::make(u"ann@example.com"_qs, u"Ann"_qs, RestartAnnId, { fob }, environment);
        store->setUsers({ ann });
        radio = std::make_shared<platform::BluezBluetoothRadio>(backendBus, nullptr,
            [this](const QString& adapter, const QString& address) { return heard->linkRssi(adapter, address); });
        central = std::make_unique<FobCentralManager>(radio, store,
            std::make_shared<AuthenticationClient>(web.makeClient()), std::make_shared<LocalLockId>(keychain), clock);
        gateDependencies = test::gateDependencies(store, web.makeClient(), group, reader, clock);
        gate = std::make_unique<PasswordProtectedViewModel>(gateDependencies);
        observation = test::handKeyRangesToGate(center, *gate, ann);
        readings = std::make_unique<QSignalSpy>(fob.get(), &Key::rssiChanged);
    }

    // Time goes by a second at a time; each second the fob advertises once, and while BlueZ can hear it
    // the test waits until the fob central has taken the advertisement.
    bool pass(std::chrono::seconds time, bool advertising)
    {
        for (std::chrono::seconds elapsed = 0s; elapsed < time; elapsed += 1s) {
            if (advertising) {
                const qsizetype before = readings->size();
                heard->advertise(fobPath, -60, simulated.advertisement().mid(2));
                if (!QTest::qWaitFor([&] { return readings->size() > before; })) {
                    return false;
                }
            }
            QCoreApplication::processEvents();
            simulated.clock().advance(1s);
            clock.advance(1s);
        }
        QCoreApplication::processEvents();
        return true;
    }

    bool lockedWithTheFobPresent()
    {
        return fob->authenticated() && ann->heldByHandLock(*fob) && !ann->authenticated()
            && !test::await(ann->authenticate(gateDependencies.makeBiometricAuth()));
    }

    // BlueZ started anew under the bus name on `bus`; `queue` takes the name straight from the old one.
    bool replaceBluez(const QDBusConnection& bus, bool queue)
    {
        QString successorFobPath;
        std::unique_ptr<test::FakeBluez> successor = startBluez(bus, successorFobPath, queue);
        if (!successor) {
            return false;
        }
        bluez = std::move(successor);
        heard = bluez.get();
        fobPath = successorFobPath;
        return true;
    }

    QString fobPath;
    std::unique_ptr<test::FakeBluez> bluez;
    test::FakeBluez* heard;
    test::ManualClock clock;
    NotificationCenter center;
    test::FakeWebService web;
    const std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
    const std::shared_ptr<platform::MemorySettingsStore> group
        = std::make_shared<platform::MemorySettingsStore>(u"g"_qs);
    const std::shared_ptr<platform::MemoryBiometrics> reader = std::make_shared<platform::MemoryBiometrics>();
    UserEnvironment environment;
    std::shared_ptr<UserStore> store;
    std::shared_ptr<Fob> fob;
    std::shared_ptr<User> ann;
    std::shared_ptr<platform::BluezBluetoothRadio> radio;
    std::unique_ptr<FobCentralManager> central;
    PasswordProtectedViewModel::Dependencies gateDependencies;
    std::unique_ptr<PasswordProtectedViewModel> gate;
    ObservationToken observation;
    test::SimulatedFob simulated;
    std::unique_ptr<QSignalSpy> readings;
};

// The connections a desk takes on the test's bus: BlueZ's, a successor's for an owner change, and the
// application's; each let go of when the test ends.
struct Buses {
    explicit Buses(test::PrivateDBusDaemon& daemon)
        : bluez(daemon.connect(u"bluez"_qs))
        , successor(daemon.connect(u"bluez"_qs))
        , backend(daemon.connect(u"backend"_qs))
    {
    }
    ~Buses()
    {
        for (const QDBusConnection& bus : { bluez, successor, backend }) {
            QDBusConnection::disconnectFromBus(bus.name());
        }
    }
    Buses(const Buses&) = delete;
    Buses& operator=(const Buses&) = delete;

    QDBusConnection bluez;
    QDBusConnection successor;
    QDBusConnection backend;
};

} // namespace

// A vault locked by hand with the fob on the desk, while the Bluetooth adapter is switched off and on
// and BlueZ is replaced under its bus name.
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
        const Buses buses(m_daemon);
        const QDBusConnection& successorBus = buses.successor;
        Desk desk(buses.bluez, buses.backend);
        QVERIFY(desk.bluez);
        const std::shared_ptr<User>& ann = desk.ann;
        const std::shared_ptr<Fob>& fob = desk.fob;

        QTRY_VERIFY(desk.heard->discovering());
        QVERIFY(desk.pass(5s, true));
        QTRY_COMPARE(ann->authenticationState(), User::AuthenticationState::authenticatedByKey);

        // Locked by hand with the fob on the desk.
        desk.store->lockApp();
        QVERIFY(desk.pass(3s, true));
        QVERIFY(desk.lockedWithTheFobPresent());

        // The adapter off for 4 s and on again; the fob goes on advertising, heard again once on.
        desk.heard->setPowered(false);
        QTRY_COMPARE(desk.radio->state(), platform::BluetoothRadio::State::poweredOff);
        QVERIFY(!fob->inRange());
        QVERIFY(desk.pass(4s, false));
        desk.heard->setPowered(true);
        QTRY_COMPARE(desk.radio->state(), platform::BluetoothRadio::State::poweredOn);
        QTRY_VERIFY(desk.heard->discovering());
        QVERIFY(desk.pass(3s, true));
        QVERIFY(desk.lockedWithTheFobPresent());

        // BlueZ restarted: the new one takes the bus name straight from the old one.
        QVERIFY(desk.replaceBluez(successorBus, true));
        QTRY_VERIFY(desk.heard->discovering());
        QCOMPARE(desk.radio->state(), platform::BluetoothRadio::State::poweredOn);
        QVERIFY(desk.pass(35s, true));
        QVERIFY(desk.lockedWithTheFobPresent());

        // Ann takes the fob away: out of range 30 s after its last advertisement, and back it opens the
        // vault without the password.
        QVERIFY(desk.pass(30s, false));
        QVERIFY(!fob->inRange());
        QVERIFY(!ann->heldByHandLock(*fob));
        QVERIFY(!ann->authenticated());
        QVERIFY(desk.pass(1s, true));
        QTRY_COMPARE(ann->authenticationState(), User::AuthenticationState::authenticatedByKey);

        // Locked by hand once more, the password opens the vault with the fob still on the desk.
        desk.store->lockApp();
        QVERIFY(desk.pass(2s, true));
        QVERIFY(desk.lockedWithTheFobPresent());
        desk.web.on("POST", u"/api/login"_qs,
            test::FakeWebService::Response::json(
                QJsonObject { { "status", 0 }, { "email", "ann@example.com" }, { "name", "Ann" },
                    { "userId", RestartAnnId.uuidString() }, { "loginId", RestartAnnId.uuidString() } }));
        desk.gate->setPassword(u"correct horse"_qs);
        test::await(desk.gate->confirmPassword(ann));
        QCOMPARE(ann->authenticationState(), User::AuthenticationState::authenticatedByPassword);
        QVERIFY(!ann->heldByHandLock(*fob));
    }

    void aLockByHandWhileTheRadioIsDownHoldsTheFobHeardBefore_data()
    {
        QTest::addColumn<QString>("outage");
        QTest::addColumn<bool>("lockedAfterPowerOn");
        QTest::newRow("adapter off") << u"adapter"_qs << false;
        QTest::newRow("BlueZ gone for a while") << u"owner"_qs << false;
        QTest::newRow("adapter on again, fob not heard yet") << u"adapter"_qs << true;
    }
    // Locked by hand while the radio hears nothing, the fob having been heard before: the fob may never
    // have moved, so its first advertisement afterwards opens nothing; 30 s of silence after the radio's
    // return is its leaving, and its next return opens the vault.
    void aLockByHandWhileTheRadioIsDownHoldsTheFobHeardBefore()
    {
        QFETCH(QString, outage);
        QFETCH(bool, lockedAfterPowerOn);
        const Buses buses(m_daemon);
        const QDBusConnection& successorBus = buses.successor;
        Desk desk(buses.bluez, buses.backend);
        QVERIFY(desk.bluez);
        QTRY_VERIFY(desk.heard->discovering());
        QVERIFY(desk.pass(5s, true));
        QTRY_COMPARE(desk.ann->authenticationState(), User::AuthenticationState::authenticatedByKey);

        if (outage == u"adapter") {
            desk.heard->setPowered(false);
            QTRY_COMPARE(desk.radio->state(), platform::BluetoothRadio::State::poweredOff);
        } else {
            desk.bluez.reset();
            desk.heard = nullptr;
            QTRY_COMPARE(desk.radio->state(), platform::BluetoothRadio::State::resetting);
        }
        if (!lockedAfterPowerOn) {
            desk.store->lockApp();
            QVERIFY(!desk.ann->authenticated());
            QCOMPARE(desk.gate->headline(*desk.ann), u"Vault locked by hand"_qs);
        }
        QVERIFY(desk.pass(20s, false));
        if (outage == u"adapter") {
            desk.heard->setPowered(true);
        } else {
            QVERIFY(desk.replaceBluez(successorBus, false));
        }
        QTRY_COMPARE(desk.radio->state(), platform::BluetoothRadio::State::poweredOn);
        QTRY_VERIFY(desk.heard->discovering());
        if (lockedAfterPowerOn) {
            desk.store->lockApp();
        }
        QVERIFY(desk.pass(3s, true));
        QVERIFY(desk.lockedWithTheFobPresent());

        // Taken away: gone 30 s after the last advertisement, and back it opens the vault.
        QVERIFY(desk.pass(30s, false));
        QVERIFY(!desk.ann->heldByHandLock(*desk.fob));
        QVERIFY(desk.pass(1s, true));
        QTRY_COMPARE(desk.ann->authenticationState(), User::AuthenticationState::authenticatedByKey);
    }
};

QTEST_GUILESS_MAIN(TestHandLockAcrossRadioRestarts)
#include "TestHandLockAcrossRadioRestarts.moc"
