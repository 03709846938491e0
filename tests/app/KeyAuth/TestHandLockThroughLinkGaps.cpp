#include <memory>
#include <optional>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTest>

#include "app/KeyAuth/KeyAuthCentralManager.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/PasswordEditing/PasswordProtectedViewModel.h"
#include "platform/Biometrics/memory/MemoryBiometrics.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/FakeBluez.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/KeyWatchingGate.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PrivateDBusDaemon.h"
#include "tests/support/SilentCentralDelegate.h"
#include "tests/support/SimulatedPhoneKey.h"

using namespace quillmar;
using namespace std::chrono_literals;

namespace {

const UserId GapAnnId = *UserId::fromString(u"00000000-0000-4000-8000-000000000002"_qs);
const QString GapPhoneAddress = u"5E:11:22:33:44:77"_qs;
// The clock moves in steps this long, BlueZ and the application talking their fill after each.
constexpr std::chrono::milliseconds GapStep = 50ms;
// From a Connect to the link being up, for a phone in reach.
constexpr std::chrono::milliseconds GapLinkLatency = 150ms;
// How often a phone without a link advertises; heard only while it is in reach.
constexpr std::chrono::milliseconds GapAdvertisingInterval = 1s;

// BlueZ with the adapter on and the phone as a bonded device it remembers.
std::unique_ptr<test::FakeBluez> gapBluez(const QDBusConnection& bus, QString& phonePath)
{
    auto bluez = std::make_unique<test::FakeBluez>(bus);
    bluez->addAdapter(true);
    test::FakeBluez::DeviceDescription device;
    device.address = GapPhoneAddress;
    device.addressType = u"public"_qs;
    device.paired = true;
    device.holdConnect = true;
    phonePath = bluez->addDevice(device);
    bluez->setLinkRssi(GapPhoneAddress, -50);
    return bluez;
}

// Ann's account with her phone key, the key central over the BlueZ backend against a fake BlueZ on a
// private bus, a discovery running as the fob central keeps one running whenever a user has a key,
// and the password gate's model, all on one manual clock. The phone is as the radio meets it: out of
// reach, every Connect fails at once; in reach, a Connect brings its link up after `GapLinkLatency`,
// and without a link it is heard once a second, `advertisingPhase` after each drop and every second
// from there.
class GapDesk {
public:
    explicit GapDesk(test::PrivateDBusDaemon& daemon)
        : m_bluezBus(daemon.connect(u"gap-bluez"_qs))
        , m_successorBus(daemon.connect(u"gap-bluez"_qs))
        , m_backendBus(daemon.connect(u"gap-backend"_qs))
        , m_fake(gapBluez(m_bluezBus, path))
        , fake(m_fake.get())
    {
        environment.authentication.settings = group;
        environment.authentication.clock = &clock;
        environment.keys.clock = &clock;
        environment.keys.notificationCenter = &center;
        environment.keys.localLockId = std::make_shared<LocalLockId>(keychain);
        store = std::make_shared<UserStore>(keychain, environment);
    }

    ~GapDesk()
    {
        gate.reset();
        central.reset();
        scanner.reset();
        radio.reset();
        m_fake.reset();
        QDBusConnection::disconnectFromBus(m_bluezBus.name());
        QDBusConnection::disconnectFromBus(m_successorBus.name());
        QDBusConnection::disconnectFromBus(m_backendBus.name());
    }

    GapDesk(const GapDesk&) = delete;
    GapDesk& operator=(const GapDesk&) = delete;

    // BlueZ up, Ann's vault opened by her phone.
    bool start()
    {
        if (!fake->start()) {
            return false;
        }
        radio = std::make_shared<platform::BluezBluetoothRadio>(m_backendBus, nullptr, fake->rssiReader());
        if (!QTest::qWaitFor([this] { return radio->state() == platform::BluetoothRadio::State::poweredOn; })) {
            return false;
        }
        key = std::make_shared<QuillmarGo>(u"Phone"_qs, GapAnnId, DevicePlatformType::iPhone,
            *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs),
            EncryptionKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"))),
            PeripheralId(LowercaseUUID(radio->identifierAt(path))), nullptr, environment.keys);
        ann = User::make(u"ann@example.com"_qs, u"Ann"_qs, GapAnnId, { key }, environment);
        store->setUsers({ ann });
        phone.serveKeyService(
            test::SimulatedPhoneKey::Host { [this](platform::MemoryBluetoothPeripheral::GattTable table) {
                                               m_gatt = std::move(table);
                                               fake->setGatt(path, m_gatt);
                                               fake->refreshGatt(path);
                                           },
                [this](const QByteArray& value) {
                    fake->notify(path, GattServices::keyService().rawValue(),
                        GattCharacteristics::keyCommand().rawValue(), value);
                } },
            { { *key->keyLockId(), key->encryptionKey() } });
        servePhone(*fake);

        gate = std::make_unique<PasswordProtectedViewModel>(
            test::gateDependencies(store, web.makeClient(), group, reader, clock));
        observation = test::handKeyRangesToGate(center, *gate, ann);

        scanner = radio->makeCentralManager(scannerDelegate);
        central = std::make_unique<KeyAuthCentralManager>(radio, store, nullptr, clock, center);
        if (!QTest::qWaitFor([this] { return radio->state() == platform::BluetoothRadio::State::poweredOn; })) {
            return false;
        }
        scanner->scanForPeripherals({ GattServices::keyService().rawValue() });
        return QTest::qWaitFor([this] { return fake->discovering(); }) && run(3s)
            && ann->authenticationState() == User::AuthenticationState::authenticatedByKey;
    }

    // BlueZ started anew, the phone's link going with the old one; with `handOver` the new one takes
    // the bus name straight from the old one. The discovery is started again, as the fob central does
    // when the radio is back.
    bool restartBluez(bool handOver)
    {
        using State = platform::BluetoothRadio::State;
        QList<State> states;
        QObject watching;
        QObject::connect(radio.get(), &platform::BluetoothRadio::stateChanged, &watching,
            [&states](State state) { states.append(state); });
        QString successorPath;
        std::unique_ptr<test::FakeBluez> successor = gapBluez(m_successorBus, successorPath);
        servePhone(*successor);
        if (successorPath != path || (handOver && !successor->start(true))) {
            return false;
        }
        std::unique_ptr<test::FakeBluez> gone = std::exchange(m_fake, std::move(successor));
        fake = m_fake.get();
        gone.reset();
        // The connection the gone one served on is free for the next successor.
        std::swap(m_bluezBus, m_successorBus);
        if (!QTest::qWaitFor([&states] { return states.contains(State::resetting); })
            || (!handOver && !fake->start())) {
            return false;
        }
        if (!QTest::qWaitFor([this] { return radio->state() == State::poweredOn; })) {
            return false;
        }
        scanner->scanForPeripherals({ GattServices::keyService().rawValue() });
        return QTest::qWaitFor([this] { return fake->discovering(); }) && quiet();
    }

    // Time goes by in steps; at each the phone does what it does, and BlueZ and the application have
    // their say before the clock moves on. False when they never fell quiet.
    bool run(std::chrono::milliseconds time)
    {
        for (std::chrono::milliseconds elapsed = 0ms; elapsed < time; elapsed += GapStep) {
            clock.advance(GapStep);
            phoneActs();
            if (!quiet()) {
                return false;
            }
            // A Connect made in this step brings the link up `GapLinkLatency` after it.
            if (fake->heldConnects(path) > 0 && !m_connectSince) {
                m_connectSince = clock.monotonicNow();
            }
            if (fake->connected(path) && !linkedAt) {
                linkedAt = clock.monotonicNow();
            }
            openedMeanwhile = openedMeanwhile || ann->authenticated();
        }
        return true;
    }

    // Ann locks her vault by hand, and it stays locked a while with the phone present.
    bool lockByHand()
    {
        store->lockApp();
        openedMeanwhile = false;
        return run(2s) && lockedWithThePhonePresent();
    }

    // The phone goes out of reach: its link drops, and it takes no connection. The application hears
    // of it before the clock moves on. With `connectsWait`, a Connect is not refused at once but waits
    // (as a radio waits for a device to be heard) until the test answers it or the radio goes.
    bool phoneGoes(bool connectsWait = false)
    {
        m_inReach = false;
        m_connectsWait = connectsWait;
        fake->setHoldConnect(path, connectsWait);
        refuseConnections();
        fake->releaseConnects(path);
        if (fake->connected(path)) {
            fake->dropConnection(path);
        }
        m_nextAdvertisement = clock.monotonicNow() + advertisingPhase;
        return quiet();
    }

    // Back in reach: it takes the next Connect, and is heard at its next advertisement.
    bool phoneComes()
    {
        m_inReach = true;
        m_connectsWait = false;
        fake->setConnectError(path, {});
        fake->setHoldConnect(path, true);
        heardAt.reset();
        linkedAt.reset();
        phoneActs();
        return quiet();
    }

    // Back in reach and heard at once, but refusing every connection.
    bool phoneComesRefusing()
    {
        m_inReach = true;
        refuseConnections();
        m_nextAdvertisement = clock.monotonicNow();
        phoneActs();
        return quiet();
    }

    bool lockedWithThePhonePresent() const
    {
        return key->authenticated() && ann->heldByHandLock(*key) && !ann->authenticated();
    }

    QDBusConnection m_bluezBus;
    QDBusConnection m_successorBus;
    QDBusConnection m_backendBus;
    QString path;
    std::unique_ptr<test::FakeBluez> m_fake;
    test::FakeBluez* fake;
    test::ManualClock clock;
    NotificationCenter center;
    test::FakeWebService web;
    const std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
    const std::shared_ptr<platform::MemorySettingsStore> group
        = std::make_shared<platform::MemorySettingsStore>(u"g"_qs);
    const std::shared_ptr<platform::MemoryBiometrics> reader = std::make_shared<platform::MemoryBiometrics>();
    UserEnvironment environment;
    std::shared_ptr<UserStore> store;
    std::shared_ptr<QuillmarGo> key;
    std::shared_ptr<User> ann;
    test::SimulatedPhoneKey phone;
    std::shared_ptr<platform::BluezBluetoothRadio> radio;
    test::SilentCentralDelegate scannerDelegate;
    std::unique_ptr<platform::BluetoothCentralManager> scanner;
    std::unique_ptr<KeyAuthCentralManager> central;
    std::unique_ptr<PasswordProtectedViewModel> gate;
    ObservationToken observation;
    // Whether Ann's vault was open at any step of `run`.
    bool openedMeanwhile = false;
    // From a drop to the phone's first advertisement after it, below a second.
    std::chrono::milliseconds advertisingPhase = 0ms;
    // Since the phone last came back: when it was first heard, and when its link came up.
    std::optional<std::chrono::nanoseconds> heardAt;
    std::optional<std::chrono::nanoseconds> linkedAt;

private:
    void servePhone(test::FakeBluez& bluez)
    {
        bluez.setGatt(path, m_gatt);
        bluez.setSubscriptionChanged(path, [this](const QUuid&, const QUuid& characteristic, bool on) {
            if (characteristic == GattCharacteristics::keyCommand().rawValue()) {
                phone.subscriptionChanged(on);
            }
        });
    }

    void refuseConnections()
    {
        fake->setConnectError(path, u"org.bluez.Error.Failed"_qs, u"le-connection-abort-by-local"_qs);
    }

    void phoneActs()
    {
        const std::chrono::nanoseconds now = clock.monotonicNow();
        if (fake->heldConnects(path) == 0 || m_connectsWait) {
            m_connectSince.reset();
        } else if (m_connectSince && now - *m_connectSince >= GapLinkLatency) {
            m_connectSince.reset();
            fake->releaseConnects(path);
        }
        // It keeps its own rhythm, heard or not.
        if (now < m_nextAdvertisement) {
            return;
        }
        m_nextAdvertisement += GapAdvertisingInterval * ((now - m_nextAdvertisement) / GapAdvertisingInterval + 1);
        if (m_inReach && !fake->connected(path)) {
            fake->advertise(path, -55);
            if (!heardAt) {
                heardAt = now;
            }
        }
    }

    // Until a round trip to BlueZ finds that nothing but it reached BlueZ meanwhile, twice: BlueZ's
    // answers and signals before it have been taken, and what the application said back has arrived.
    bool quiet()
    {
        int calm = 0;
        for (int round = 0; round < 500 && calm < 2; ++round) {
            const qsizetype before = fake->calls().size();
            QDBusMessage ping = QDBusMessage::createMethodCall(
                u"org.bluez"_qs, u"/org/bluez/hci0"_qs, u"org.freedesktop.DBus.Properties"_qs, u"GetAll"_qs);
            ping.setArguments({ u"org.bluez.Adapter1"_qs });
            // Its answer is delivered after everything that reached this process before it.
            QDBusPendingCallWatcher watcher(m_backendBus.asyncCall(ping));
            QSignalSpy answered(&watcher, &QDBusPendingCallWatcher::finished);
            if (!answered.wait(10'000)) {
                return false;
            }
            calm = fake->calls().size() == before + 1 ? calm + 1 : 0;
        }
        return calm >= 2;
    }

    bool m_inReach = true;
    bool m_connectsWait = false;
    std::chrono::nanoseconds m_nextAdvertisement { 0 };
    std::optional<std::chrono::nanoseconds> m_connectSince;
    platform::MemoryBluetoothPeripheral::GattTable m_gatt;
};

} // namespace

// A vault locked by hand with Ann's phone on the desk, the phone's link dropping for a moment, once or
// again and again a few seconds apart: a link that comes back within two seconds is the phone staying,
// which opens nothing, however late in that time the phone is next heard; a phone that was away for
// long does open the vault when it comes back.
class TestHandLockThroughLinkGaps : public QObject {
    Q_OBJECT

    test::PrivateDBusDaemon m_daemon;

private Q_SLOTS:
    void initTestCase()
    {
        if (const auto failure = m_daemon.start()) {
            QSKIP(qPrintable(*failure));
        }
    }

    void aShortGapOpensNothing_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("phaseMs");
        QTest::addColumn<int>("flaps");
        QTest::addColumn<bool>("opens");
        // The phase puts the phone's first advertisement after its return anywhere in the second that
        // follows: just before the settling time ends, or up to a second after it.
        for (const int gap : { 300, 500, 800, 1'000, 1'200, 1'500, 1'900 }) {
            for (const int phase : { 0, 250, 500, 750 }) {
                QTest::addRow("gap %d ms, heard %d ms into each second", gap, phase) << gap << phase << 1 << false;
            }
            QTest::addRow("gap %d ms, 10 flaps", gap) << gap << (gap + 100) % 1'000 << 10 << false;
        }
        QTest::newRow("away 30 s and back") << 30'000 << 500 << 1 << true;
    }
    void aShortGapOpensNothing()
    {
        QFETCH(int, gapMs);
        QFETCH(int, phaseMs);
        QFETCH(int, flaps);
        QFETCH(bool, opens);
        GapDesk desk(m_daemon);
        desk.advertisingPhase = std::chrono::milliseconds(phaseMs);
        QVERIFY(desk.start());
        QVERIFY(desk.lockByHand());

        const std::chrono::milliseconds gap(gapMs);
        for (int flap = 0; flap < flaps; ++flap) {
            QVERIFY(desk.phoneGoes());
            QVERIFY(desk.run(gap));
            QVERIFY(desk.phoneComes());
            // The next drop comes 4 s after this one, well within the 15 s in which a phone counts as
            // in sight.
            QVERIFY(desk.run(std::max<std::chrono::milliseconds>(4s - gap, 3s)));
            QVERIFY2(desk.fake->connected(desk.path), qPrintable(QStringLiteral("flap %1").arg(flap + 1)));
            if (!opens) {
                QVERIFY2(!desk.openedMeanwhile, qPrintable(QStringLiteral("opened at flap %1").arg(flap + 1)));
            }
        }
        QVERIFY(desk.run(3s));
        if (opens) {
            QCOMPARE(desk.ann->authenticationState(), User::AuthenticationState::authenticatedByKey);
            QVERIFY(!desk.ann->heldByHandLock(*desk.key));
            // Found gone, it was linked at its first advertisement, not at its back-off's next attempt.
            QVERIFY(desk.heardAt && desk.linkedAt);
            QVERIFY(*desk.linkedAt - *desk.heardAt <= GapLinkLatency + GapStep);
        } else {
            QVERIFY(!desk.openedMeanwhile);
            QVERIFY(desk.lockedWithThePhonePresent());
        }
    }

    // The link gone, the phone goes on being heard but takes no connection: it has not left while it is
    // heard; unheard for two seconds it has, and back it opens the vault, linked at its first
    // advertisement rather than at its back-off's next attempt.
    void aPhoneHeardWithoutALinkIsHeldUntilItIsNoLongerHeard_data()
    {
        QTest::addColumn<int>("awayMs");
        QTest::newRow("back 1 s after it was found gone") << 3'000;
        QTest::newRow("back 6 s after it was found gone") << 8'000;
    }
    void aPhoneHeardWithoutALinkIsHeldUntilItIsNoLongerHeard()
    {
        QFETCH(int, awayMs);
        GapDesk desk(m_daemon);
        QVERIFY(desk.start());
        QVERIFY(desk.lockByHand());

        QVERIFY(desk.phoneGoes());
        QVERIFY(desk.phoneComesRefusing());
        QVERIFY(desk.run(8s));
        QVERIFY(!desk.fake->connected(desk.path));
        QVERIFY(desk.ann->heldByHandLock(*desk.key));

        QVERIFY(desk.phoneGoes());
        QVERIFY(desk.run(std::chrono::milliseconds(awayMs)));
        QVERIFY(!desk.ann->heldByHandLock(*desk.key));
        QVERIFY(!desk.ann->authenticated());

        QVERIFY(desk.phoneComes());
        QVERIFY(desk.run(2s));
        QCOMPARE(desk.ann->authenticationState(), User::AuthenticationState::authenticatedByKey);
        QVERIFY(desk.heardAt && desk.linkedAt);
        QVERIFY2(*desk.linkedAt - *desk.heardAt <= GapLinkLatency + GapStep,
            qPrintable(QStringLiteral("linked %1 ms after it was heard")
                           .arg(std::chrono::duration_cast<std::chrono::milliseconds>(*desk.linkedAt - *desk.heardAt)
                                    .count())));
    }

    void aPhoneLinkedThroughABluezRestartIsLinkedAgain_data()
    {
        QTest::addColumn<bool>("handOver");
        QTest::addColumn<int>("restarts");
        QTest::newRow("BlueZ gone and started again") << false << 1;
        QTest::newRow("new BlueZ takes the name straight on") << true << 1;
        QTest::newRow("BlueZ restarted again while the new link is under way") << false << 2;
        QTest::newRow("BlueZ handed over again while the new link is under way") << true << 2;
    }
    // BlueZ restarts while the phone is linked: the link goes with it, which is no departure, and the
    // new BlueZ is asked for a new one; the hand lock still holds, also when BlueZ restarts once more
    // before that link is up. Taken away afterwards, the phone is let go by the lock, and back it opens
    // the vault.
    void aPhoneLinkedThroughABluezRestartIsLinkedAgain()
    {
        QFETCH(bool, handOver);
        QFETCH(int, restarts);
        GapDesk desk(m_daemon);
        QVERIFY(desk.start());
        QVERIFY(desk.lockByHand());

        for (int restart = 0; restart < restarts; ++restart) {
            QVERIFY(desk.restartBluez(handOver));
        }
        QVERIFY(desk.run(3s));
        QVERIFY(desk.fake->calls().contains(u"Connect"_qs));
        QVERIFY(desk.fake->connected(desk.path));
        QVERIFY(!desk.openedMeanwhile);
        QVERIFY(desk.lockedWithThePhonePresent());

        QVERIFY(desk.phoneGoes());
        QVERIFY(desk.run(3s));
        QVERIFY(!desk.ann->heldByHandLock(*desk.key));
        QVERIFY(!desk.ann->authenticated());
        QVERIFY(desk.phoneComes());
        QVERIFY(desk.run(2s));
        QCOMPARE(desk.ann->authenticationState(), User::AuthenticationState::authenticatedByKey);
    }

    void aLastLookCutShortByTheRadioIsNoDeparture_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("the phone is away: the look fails with the radio on") << u"away"_qs;
        QTest::newRow("the radio is switched off") << u"off"_qs;
        QTest::newRow("BlueZ stops and starts again") << u"restart"_qs;
    }
    // The phone's link drops and, unheard, it is looked for once more as its settling time ends, by a
    // Connect the radio holds while it does not hear the phone. Failing because the phone is away, the
    // look finds it gone, and back it opens the vault. Failing because the radio goes, the look learnt
    // nothing of the phone: the hand lock holds, and the phone back opens nothing. An adapter switched
    // off ends the connections under way before it reports itself off; a BlueZ that stops leaves its
    // Connect to the bus, which answers it once it has told that BlueZ is gone.
    void aLastLookCutShortByTheRadioIsNoDeparture()
    {
        QFETCH(QString, outcome);
        GapDesk desk(m_daemon);
        QVERIFY(desk.start());
        QVERIFY(desk.lockByHand());

        QVERIFY(desk.phoneGoes(true));
        QVERIFY(desk.run(3s));
        QCOMPARE(desk.fake->heldConnects(desk.path), 1);
        QVERIFY(desk.ann->heldByHandLock(*desk.key));

        if (outcome == u"away") {
            desk.fake->releaseConnects(desk.path);
            QVERIFY(desk.run(1s));
            QVERIFY(!desk.ann->heldByHandLock(*desk.key));
            QVERIFY(!desk.ann->authenticated());
            QVERIFY(desk.phoneComes());
            QVERIFY(desk.run(2s));
            QCOMPARE(desk.ann->authenticationState(), User::AuthenticationState::authenticatedByKey);
            return;
        }
        if (outcome == u"off") {
            using State = platform::BluetoothRadio::State;
            desk.fake->setPowered(false);
            QTRY_COMPARE(desk.radio->state(), State::poweredOff);
            QVERIFY(desk.run(1s));
            desk.fake->setPowered(true);
            QTRY_COMPARE(desk.radio->state(), State::poweredOn);
            desk.scanner->scanForPeripherals({ GattServices::keyService().rawValue() });
        } else {
            QVERIFY(desk.restartBluez(false));
        }
        QVERIFY(desk.run(1s));
        QVERIFY(desk.ann->heldByHandLock(*desk.key));
        QVERIFY(desk.phoneComes());
        QVERIFY(desk.run(3s));
        QVERIFY(desk.fake->connected(desk.path));
        QVERIFY(!desk.openedMeanwhile);
        QVERIFY(desk.lockedWithThePhonePresent());
    }
};

QTEST_GUILESS_MAIN(TestHandLockThroughLinkGaps)
#include "TestHandLockThroughLinkGaps.moc"
