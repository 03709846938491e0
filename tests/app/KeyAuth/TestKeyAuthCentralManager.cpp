#include <QScopeGuard>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include "app/BridgeProtocol/AuthRequestNotice.h"
#include "app/BridgeProtocol/AuthResponseNotice.h"
#include "app/BridgeProtocol/BridgeAuthorisationKeys.h"
#include "app/KeyAuth/KeyAuthCentralManager.h"
#include "base/LogStore.h"
#include "core/Account/PushChallengeRecords.h"
#include "core/Account/TwoFactorClient.h"
#include "core/Account/TwoFactorWebProtocol.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/AesKeys.h"
#include "core/Foundation/DeviceInfo.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "core/KeyDevices/LocalLockId.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/FakeBluez.h"
#include "tests/support/FakePushGateway.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PrivateDBusDaemon.h"
#include "tests/support/SilentCentralDelegate.h"
#include "tests/support/SimulatedPhoneKey.h"

using namespace quillmar;
using namespace std::chrono_literals;
using platform::BluetoothError;
using platform::BluetoothRadio;
using test::SimulatedPhoneKey;
using State = QuillmarGo::State;

Q_DECLARE_METATYPE(SimulatedPhoneKey::ApprovalAnswer)
Q_DECLARE_METATYPE(AuthResponseStatus)

namespace {

class GatewayDown : public Error {
public:
    GatewayDown()
        : Error(QStringLiteral("gateway down"))
    {
    }
};

// The push-challenge gateway as the manager sees it: records what it is asked and answers as scripted;
// a held query answers only when released.
class ScriptedGateway : public QObject, public TwoFactorWebProtocol {
    Q_OBJECT

public:
    QCoro::Task<> twoFactorCheck(UserId, VaultSessionId, QString) override { co_return; }
    QCoro::Task<> twoFactorEnabled(UserId, VaultSessionId) override { co_return; }
    QCoro::Task<> twoFactorSet(UserId, VaultSessionId, QString, QString) override { co_return; }
    QCoro::Task<> otpChallengeRequest(OTPChallengeRequest request) override
    {
        registered.append(request);
        if (failRegistration) {
            throw GatewayDown();
        }
        co_return;
    }
    QCoro::Task<OTPChallengeResponse> otpChallengeResponse(OTPChallengeResponseRequest request) override
    {
        queries.append(request);
        if (holdQueries) {
            co_await qCoro(this, &ScriptedGateway::released);
        }
        if (failQuery) {
            throw GatewayDown();
        }
        co_return OTPChallengeResponse { std::exchange(nextAnswers, {}) };
    }

Q_SIGNALS:
    void released();

public:
    QList<OTPChallengeRequest> registered;
    QList<OTPChallengeResponseRequest> queries;
    QList<ChallengeResponse> nextAnswers;
    bool failRegistration = false;
    bool failQuery = false;
    bool holdQueries = false;
};

// How a phone that went away is heard from again.
enum class Sighting {
    // An Android phone advertises its serial to this central's own scan.
    androidAdvertises,
    // A phone that is not scanned for is heard by the discovery the fob central keeps running.
    heardByFobScan,
    // The phone connects to this computer, which it opens as a lock.
    connectsAsCentral,
};

QString lastLine(const QString& containing)
{
    const QStringList lines = test::logLines(u"KeyAuth").filter(containing);
    return lines.isEmpty() ? QString() : lines.last();
}

} // namespace

Q_DECLARE_METATYPE(Sighting)

class TestKeyAuthCentralManager : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;
    NotificationCenter m_center;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<platform::MemoryBluetoothRadio> m_radio;
    std::shared_ptr<ScriptedGateway> m_gateway;
    KeyEnvironment m_environment;
    std::shared_ptr<User> m_user;
    QList<AuthResponse> m_responses;
    ObservationToken m_responseObserver;

    std::shared_ptr<QuillmarGo> addPhoneKey(const QUuid& peripheralId, const char* serial = "0A:1B:2C:3D:4E:5F",
        DevicePlatformType type = DevicePlatformType::iPhone, std::shared_ptr<User> user = {})
    {
        user = user ? user : m_user;
        auto key = std::make_shared<QuillmarGo>(u"Phone"_qs, user->id(), type,
            *SerialNumber::fromString(QString::fromLatin1(serial)), EncryptionKey(AESKey(makeSalt().rawValue())),
            PeripheralId(LowercaseUUID(peripheralId)), nullptr, m_environment);
        user->addKey(key);
        return key;
    }

    // A phone on the air serving the Key Service for `keys`.
    std::shared_ptr<platform::MemoryBluetoothPeripheral> servePhone(
        SimulatedPhoneKey& phone, const QUuid& identifier, const QList<std::shared_ptr<QuillmarGo>>& keys)
    {
        auto peripheral = m_radio->peripheral(identifier);
        peripheral->setName(u"Ann's phone"_qs);
        QList<SimulatedPhoneKey::Pairing> pairings;
        for (const auto& key : keys) {
            pairings.append({ *key->keyLockId(), key->encryptionKey() });
        }
        phone.serveKeyService(peripheral, pairings);
        return peripheral;
    }

    std::unique_ptr<KeyAuthCentralManager> makeManager()
    {
        return std::make_unique<KeyAuthCentralManager>(m_radio, m_store, m_gateway, m_clock, m_center);
    }

    // Lets the queued radio answers and notifications run to the end.
    static void settle()
    {
        for (int i = 0; i < 60; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // One phone with one key, connected and verified.
    struct Verified {
        std::shared_ptr<QuillmarGo> key;
        std::shared_ptr<platform::MemoryBluetoothPeripheral> peripheral;
        std::unique_ptr<KeyAuthCentralManager> manager;
    };
    Verified verifiedPhone(SimulatedPhoneKey& phone)
    {
        const QUuid identifier = QUuid::createUuid();
        Verified verified;
        verified.key = addPhoneKey(identifier);
        verified.peripheral = servePhone(phone, identifier, { verified.key });
        verified.manager = makeManager();
        settle();
        return verified;
    }

    // A phone, verified and then connected past the first heartbeat (which ends the power-on scan),
    // that leaves; with `failUntil32s` it is heard once more as it goes, and its reconnections fail
    // until the back-off has grown beyond 30 seconds.
    struct Away {
        std::shared_ptr<QuillmarGo> key;
        std::shared_ptr<platform::MemoryBluetoothPeripheral> peripheral;
        std::unique_ptr<KeyAuthCentralManager> manager;
        // Where the fob scan hears the phone: the fob central, discovering all along.
        test::SilentCentralDelegate fobDelegate;
        std::unique_ptr<platform::BluetoothCentralManager> fobCentral;
        platform::BluetoothAdvertisement advertisement;
    };
    void sendAway(SimulatedPhoneKey& phone, Sighting sighting, Away& away, bool failUntil32s)
    {
        const QUuid identifier = QUuid::createUuid();
        const bool android = sighting == Sighting::androidAdvertises;
        away.key = addPhoneKey(
            identifier, "0A:1B:2C:3D:4E:5F", android ? DevicePlatformType::android : DevicePlatformType::iPhone);
        away.peripheral = servePhone(phone, identifier, { away.key });
        const QUuid keyAuth = GattServices::quillmarGoKeyAuth().rawValue();
        if (android) {
            away.advertisement.serviceData.insert(keyAuth, away.key->serialNumber().data());
        } else {
            away.advertisement.overflowServiceUuids = { keyAuth };
        }
        away.manager = makeManager();
        if (sighting == Sighting::heardByFobScan) {
            away.fobCentral = m_radio->makeCentralManager(away.fobDelegate);
            away.fobCentral->scanForPeripherals({ GattServices::keyService().rawValue() });
        }
        settle();
        m_clock.advance(KeyAuthCentralManager::HeartbeatInterval);
        settle();
        QVERIFY(away.key->authenticated());
        QCOMPARE(m_radio->scanningManagers(), sighting == Sighting::heardByFobScan ? 1 : 0);

        away.peripheral->setConnectionError(BluetoothError(BluetoothError::Kind::timedOut, u"timed out"_qs));
        m_radio->simulateDisconnect(away.peripheral);
        settle();
        if (!failUntil32s) {
            return;
        }
        // Heard once more as it leaves, so that its return counts from this last sighting.
        hear(sighting, away);
        settle();
        if (sighting == Sighting::connectsAsCentral) {
            m_radio->disconnectCentral(m_radio->central(away.peripheral->identifier()));
        }
        // Attempts after 1, 2, 4, 8 and 16 s: the next waits 32 s.
        const int attempts = m_radio->connectionAttempts();
        for (const auto wait : { 1s, 2s, 4s, 8s, 16s }) {
            m_clock.advance(wait);
            settle();
        }
        QCOMPARE(m_radio->connectionAttempts(), attempts + 5);
        QVERIFY(!away.key->authenticated());
    }

    void hear(Sighting sighting, Away& away)
    {
        if (sighting == Sighting::connectsAsCentral) {
            m_radio->connectCentral(m_radio->central(away.peripheral->identifier()));
        } else {
            m_radio->advertise(away.peripheral, away.advertisement, -55);
        }
    }

    // How a returning phone is heard; the last way only where the phone connects of its own accord.
    static void addSightings(bool withConnection)
    {
        QTest::addColumn<Sighting>("sighting");
        QTest::newRow("android phone advertises") << Sighting::androidAdvertises;
        QTest::newRow("phone heard by the fob scan") << Sighting::heardByFobScan;
        if (withConnection) {
            QTest::newRow("phone connects to this computer") << Sighting::connectsAsCentral;
        }
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_keychain = std::make_shared<platform::MemoryKeychain>();
        m_store = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        m_radio = std::make_shared<platform::MemoryBluetoothRadio>();
        m_gateway = std::make_shared<ScriptedGateway>();
        m_environment = KeyEnvironment {};
        m_environment.clock = &m_clock;
        m_environment.notificationCenter = &m_center;
        m_environment.localLockId = std::make_shared<LocalLockId>(m_keychain);
        m_user = User::make(u"ann@example.com"_qs, u"Ann"_qs, UserId(LowercaseUUID(QUuid::createUuid())), {});
        m_store->addUser(m_user);
        m_responses.clear();
        m_responseObserver
            = m_center.observe(BridgeAuthorisationKeys::notificationAuthenticateWithOTPResponse.toString(), this,
                [this](const Notification& notification) {
                    if (const auto* notice = qobject_cast<const AuthResponseNotice*>(notification.object.data())) {
                        m_responses.append(notice->response());
                    }
                });
    }

    void powerOnConnectsTheKnownPhonesAndVerifiesTheirKeys()
    {
        SimulatedPhoneKey phone;
        const QUuid identifier = QUuid::createUuid();
        const QUuid absent = QUuid::createUuid();
        auto key = addPhoneKey(identifier);
        auto unreachable = addPhoneKey(absent, "0A:1B:2C:3D:4E:60");
        addPhoneKey(absent, "0A:1B:2C:3D:4E:61");
        auto peripheral = servePhone(phone, identifier, { key });
        // A phone that connects but offers no Key Service.
        m_radio->peripheral(absent);

        auto manager = makeManager();
        settle();

        QCOMPARE(m_radio->retrievedIdentifiers().size(), 2);
        QVERIFY(m_radio->retrievedIdentifiers().contains(identifier));
        QCOMPARE(key->name(), u"Ann's phone"_qs);
        QCOMPARE(unreachable->name(), u"No Name"_qs);
        QCOMPARE(phone.receivedOf<CentralCommand::LockName>().first().name, DeviceInfo::name());
        QCOMPARE(phone.receivedOf<CentralCommand::KeyUpdateSalt>().size(), 1);
        const auto verdicts = phone.receivedOf<CentralCommand::VerifyStatus>();
        QCOMPARE(verdicts.size(), 1);
        QVERIFY(verdicts.first().success);
        QCOMPARE(key->state(), State::connected);
        QVERIFY(key->isEnabled());
        // A verified status reads the signal at once.
        QCOMPARE(peripheral->rssiReads(), 1);
        QCOMPARE(key->rssi(), -60);
        QCOMPARE(m_radio->scanningManagers(), 0);

        // The heartbeat salts every key whose phone is subscribed and names the others.
        phone.clearReceived();
        LogStore::shared().clear();
        m_clock.advance(KeyAuthCentralManager::HeartbeatInterval);
        settle();
        QCOMPARE(phone.receivedOf<CentralCommand::KeyUpdateSalt>().size(), 1);
        QCOMPARE(test::logLines(u"KeyAuth").filter(u"No KeyCommand for:"_qs).size(), 2);
        QCOMPARE(key->state(), State::connected);

        // Radio off: every key is disconnected and the signal timer stops; the heartbeat goes on.
        const int timers = m_clock.activeTimerCount();
        m_radio->simulateState(BluetoothRadio::State::poweredOff);
        settle();
        QCOMPARE(key->state(), State::disconnected);
        QCOMPARE(m_clock.activeTimerCount(), timers - 1);
    }

    // A phone whose link is already up when the central starts (its lock application holds it) is
    // verified over that link at once, without a connection of its own.
    void aPhoneAlreadyLinkedAtStartIsVerifiedOverThatLink()
    {
        SimulatedPhoneKey phone;
        const QUuid identifier = QUuid::createUuid();
        auto key = addPhoneKey(identifier);
        auto peripheral = servePhone(phone, identifier, { key });
        peripheral->setState(platform::BluetoothPeripheral::LinkState::connected);

        auto manager = makeManager();
        settle();

        QCOMPARE(m_radio->connectionAttempts(), 0);
        QCOMPARE(phone.receivedOf<CentralCommand::LockName>().size(), 1);
        const auto verdicts = phone.receivedOf<CentralCommand::VerifyStatus>();
        QCOMPARE(verdicts.size(), 1);
        QVERIFY(verdicts.first().success);
        QCOMPARE(key->state(), State::connected);
    }

    // Locked by hand with the phone connected: the radio going off and on, which ends the link and
    // connects the phone again, is no departure, nor is a link that drops and comes straight back; the
    // phone's link ending while the radio stays on, and no new one coming up, is.
    void aHandLockHoldsThePhoneAcrossARadioRestartUntilItsLinkEnds()
    {
        SimulatedPhoneKey phone;
        const Verified verified = verifiedPhone(phone);
        QVERIFY(verified.key->authenticated());
        m_user->lockByHand();
        QVERIFY(m_user->heldByHandLock(*verified.key));

        m_radio->simulateState(BluetoothRadio::State::poweredOff);
        settle();
        QCOMPARE(verified.key->state(), State::disconnected);
        m_radio->simulateState(BluetoothRadio::State::poweredOn);
        settle();
        QCOMPARE(verified.key->state(), State::connected);
        QVERIFY(verified.key->authenticated());
        QVERIFY(m_user->heldByHandLock(*verified.key));

        m_radio->simulateDisconnect(verified.peripheral);
        settle();
        m_clock.advance(KeyAuthCentralManager::LinkEndSettling);
        settle();
        QCOMPARE(verified.key->state(), State::connected);
        QVERIFY(m_user->heldByHandLock(*verified.key));

        // Taken away: its link ends and no new one comes up.
        verified.peripheral->setConnectionError(BluetoothError(BluetoothError::Kind::timedOut, u"timed out"_qs));
        m_radio->simulateDisconnect(verified.peripheral);
        settle();
        QVERIFY(m_user->heldByHandLock(*verified.key));
        m_clock.advance(KeyAuthCentralManager::LinkEndSettling);
        settle();
        // The last look at it failed with the radio on, which does not go down meanwhile.
        QVERIFY(m_user->heldByHandLock(*verified.key));
        m_clock.advance(KeyAuthCentralManager::LastLookSettling);
        settle();
        QVERIFY(!m_user->heldByHandLock(*verified.key));
    }

    void aHandLockHoldsThePhoneThroughAnAdapterSwitchedOff_data()
    {
        QTest::addColumn<bool>("lockedWhileOff");
        QTest::newRow("locked before the adapter goes off") << false;
        QTest::newRow("locked while it is off") << true;
    }
    // The phone key on BlueZ, its link up, as the adapter is switched off and on: the kernel ends the
    // link before BlueZ reports the adapter off, and neither that link's end nor the outage is the
    // phone's leaving. Back, it opens nothing; gone for good after the radio's return, it has left.
    void aHandLockHoldsThePhoneThroughAnAdapterSwitchedOff()
    {
        QFETCH(bool, lockedWhileOff);
        test::PrivateDBusDaemon daemon;
        if (const auto failure = daemon.start()) {
            QSKIP(qPrintable(*failure));
        }
        const QDBusConnection peer = QDBusConnection::connectToBus(daemon.address(), u"central-bluez"_qs);
        const QDBusConnection backend = QDBusConnection::connectToBus(daemon.address(), u"central-backend"_qs);
        const auto disconnect = qScopeGuard([&] {
            QDBusConnection::disconnectFromBus(peer.name());
            QDBusConnection::disconnectFromBus(backend.name());
        });
        test::FakeBluez fake(peer);
        fake.addAdapter(true);
        test::FakeBluez::DeviceDescription phoneDevice;
        phoneDevice.address = u"5E:11:22:33:44:66"_qs;
        phoneDevice.addressType = u"public"_qs;
        phoneDevice.paired = true;
        const QString path = fake.addDevice(phoneDevice);
        fake.setLinkRssi(phoneDevice.address, -50);
        QVERIFY(fake.start());
        const auto radio = std::make_shared<platform::BluezBluetoothRadio>(backend, nullptr, fake.rssiReader());
        QTRY_COMPARE(radio->state(), BluetoothRadio::State::poweredOn);

        const auto key = addPhoneKey(radio->identifierAt(path));
        SimulatedPhoneKey phone;
        phone.serveKeyService(
            SimulatedPhoneKey::Host { [&fake, path](platform::MemoryBluetoothPeripheral::GattTable table) {
                                         fake.setGatt(path, std::move(table));
                                         fake.refreshGatt(path);
                                     },
                [&fake, path](const QByteArray& value) {
                    fake.notify(path, GattServices::keyService().rawValue(),
                        GattCharacteristics::keyCommand().rawValue(), value);
                } },
            { { *key->keyLockId(), key->encryptionKey() } });
        fake.setSubscriptionChanged(path, [&phone](const QUuid&, const QUuid& characteristic, bool on) {
            if (characteristic == GattCharacteristics::keyCommand().rawValue()) {
                phone.subscriptionChanged(on);
            }
        });
        KeyAuthCentralManager manager(radio, m_store, m_gateway, m_clock, m_center);
        QTRY_VERIFY(key->authenticated());

        if (!lockedWhileOff) {
            m_user->lockByHand();
        }
        fake.setPowered(false);
        QTRY_COMPARE(radio->state(), BluetoothRadio::State::poweredOff);
        QCOMPARE(key->state(), State::disconnected);
        m_clock.advance(KeyAuthCentralManager::LinkEndSettling);
        if (lockedWhileOff) {
            m_user->lockByHand();
        }
        QVERIFY(m_user->heldByHandLock(*key));

        fake.setPowered(true);
        QTRY_VERIFY(key->authenticated());
        QVERIFY(m_user->heldByHandLock(*key));
        m_clock.advance(KeyAuthCentralManager::ReturnAfterRadio);
        QVERIFY(m_user->heldByHandLock(*key));

        // Switched off once more, the phone taken away meanwhile: 30 s after the radio is back without
        // it, it has left, and its return opens the vault.
        fake.setPowered(false);
        QTRY_COMPARE(radio->state(), BluetoothRadio::State::poweredOff);
        fake.setConnectError(path, u"org.bluez.Error.Failed"_qs, u"le-connection-abort-by-local"_qs);
        fake.setPowered(true);
        QTRY_COMPARE(radio->state(), BluetoothRadio::State::poweredOn);
        QTRY_VERIFY(fake.calls().count(u"Connect"_qs) >= 3);
        m_clock.advance(KeyAuthCentralManager::ReturnAfterRadio - 1s);
        QVERIFY(m_user->heldByHandLock(*key));
        m_clock.advance(1s);
        QVERIFY(!m_user->heldByHandLock(*key));
    }

    void withoutPhoneKeysOnlyTheTimersRun()
    {
        auto manager = makeManager();
        settle();
        QVERIFY(m_radio->retrievedIdentifiers().isEmpty());
        QCOMPARE(m_radio->scanningManagers(), 0);
        QCOMPARE(m_radio->connectionAttempts(), 0);
        // The heartbeat and the signal timer.
        QCOMPARE(m_clock.activeTimerCount(), 2);
    }

    void anAndroidKeyIsScannedForAndFoundByItsServiceData()
    {
        SimulatedPhoneKey phone;
        auto key = addPhoneKey(QUuid::createUuid(), "0A:1B:2C:3D:4E:5F", DevicePlatformType::android);
        auto manager = makeManager();
        settle();
        QCOMPARE(m_radio->scanningManagers(), 1);

        const QUuid keyAuth = GattServices::quillmarGoKeyAuth().rawValue();
        // Strangers are not connected: another serial, or only the service.
        SimulatedPhoneKey strangerPhone;
        auto stranger = servePhone(strangerPhone, QUuid::createUuid(), {});
        platform::BluetoothAdvertisement foreign;
        foreign.serviceData.insert(keyAuth, QByteArray::fromHex("0A1B2C3D4E99"));
        foreign.serviceUuids = { keyAuth };
        m_radio->advertise(stranger, foreign, -50);
        platform::BluetoothAdvertisement serviceOnly;
        serviceOnly.serviceUuids = { keyAuth };
        m_radio->advertise(stranger, serviceOnly, -50);
        settle();
        QCOMPARE(m_radio->connectionAttempts(), 0);

        auto peripheral = servePhone(phone, QUuid::createUuid(), { key });
        platform::BluetoothAdvertisement own;
        own.serviceData.insert(keyAuth, key->serialNumber().data());
        m_radio->advertise(peripheral, own, -50);
        settle();
        QCOMPARE(key->peripheral(), peripheral);
        QCOMPARE(key->state(), State::connected);

        m_clock.advance(KeyAuthCentralManager::HeartbeatInterval);
        settle();
        QCOMPARE(m_radio->scanningManagers(), 0);
    }

    void aChangedServiceTableIsFollowed()
    {
        SimulatedPhoneKey phone;
        auto [key, peripheral, manager] = verifiedPhone(phone);
        QList<State> states;
        connect(key.get(), &QuillmarGo::stateChanged, this, [&states, key = key.get()] { states << key->state(); });

        // The key service gone and back: the keys are disconnected, that service found and verified again.
        phone.clearReceived();
        peripheral->invalidateServices({ GattServices::keyService().rawValue() });
        settle();
        QCOMPARE(states.first(), State::disconnected);
        QCOMPARE(key->state(), State::connected);
        QCOMPARE(phone.receivedOf<CentralCommand::LockName>().size(), 1);

        // Another service changed: the characteristic is read again, and the ack forgets the salts.
        phone.setStatusAnswer(SimulatedPhoneKey::StatusAnswer::silence);
        manager->refreshSalts();
        settle();
        const Salt unanswered = phone.openedSalts().last();
        phone.clearReceived();
        peripheral->invalidateServices({ GattServices::deviceInfo().rawValue() });
        settle();
        QVERIFY(phone.received().isEmpty());
        LogStore::shared().clear();
        phone.sendKeyStatus(*key->keyLockId(), unanswered);
        settle();
        // The key is named by neither its name nor its serial number, which are private.
        QCOMPARE(lastLine(u"Can not find salt for"_qs), u"Can not find salt for <private>"_qs);
        QVERIFY(!phone.receivedOf<CentralCommand::VerifyStatus>().last().success);

        // A read error disconnects the phone's keys.
        phone.setReadError(BluetoothError(BluetoothError::Kind::failed, u"unlikely"_qs, 14));
        peripheral->invalidateServices({ GattServices::deviceInfo().rawValue() });
        settle();
        QCOMPARE(key->state(), State::disconnected);
    }

    void saltsAreMatched_data()
    {
        QTest::addColumn<int>("sent");
        QTest::addColumn<std::chrono::milliseconds>("wait");
        QTest::addColumn<QList<int>>("answers"); // indexes of the sent salts; -1 for one never sent
        QTest::addColumn<QList<bool>>("verdicts");
        QTest::addColumn<QString>("failure");

        QTest::newRow("three kept, a foreign one fails") << 3 << 0ms << QList { -1 } << QList { false } << "in 3 salts";
        QTest::newRow("the second of three, then the first and third")
            << 3 << 0ms << QList { 1, 0, 2 } << QList { true, true, true } << "";
        QTest::newRow("a used salt does not verify again")
            << 1 << 0ms << QList { 0, 0 } << QList { true, false } << "in 0 salts";
        QTest::newRow("a salt expires after two minutes") << 1 << 121'000ms << QList { 0 } << QList { false } << "";
        QTest::newRow("at most eight are kept, the oldest dropped")
            << 9 << 0ms << QList { 0, 8 } << QList { false, true } << "in 8 salts";
    }
    void saltsAreMatched()
    {
        QFETCH(int, sent);
        QFETCH(std::chrono::milliseconds, wait);
        QFETCH(QList<int>, answers);
        QFETCH(QList<bool>, verdicts);
        QFETCH(QString, failure);

        SimulatedPhoneKey phone;
        auto [key, peripheral, manager] = verifiedPhone(phone);
        phone.setStatusAnswer(SimulatedPhoneKey::StatusAnswer::silence);
        phone.clearReceived();
        for (int i = 0; i < sent; ++i) {
            manager->refreshSalts();
        }
        settle();
        const QList<Salt> salts = phone.openedSalts();
        QCOMPARE(salts.size(), sent);
        m_clock.advance(wait);
        settle();

        for (qsizetype i = 0; i < answers.size(); ++i) {
            m_clock.advance(7ms);
            phone.sendKeyStatus(*key->keyLockId(), answers[i] < 0 ? makeSalt() : salts[answers[i]]);
            settle();
            const auto verdict = phone.receivedOf<CentralCommand::VerifyStatus>().last();
            QCOMPARE(verdict.success, verdicts[i]);
            if (verdicts[i]) {
                QCOMPARE(key->state(), State::connected);
                QVERIFY(key->roundtripTime() >= 7);
            }
        }
        if (!failure.isEmpty()) {
            const QString line = lastLine(u"No matching salt available"_qs);
            QVERIFY2(
                line.startsWith(u"No matching salt available for <private> in "_qs) && line.endsWith(u' ' + failure),
                qPrintable(line));
        }
    }

    // The salt's lifetime and the round trip are measured on the monotonic clock: setting the wall
    // clock between the salt and its answer neither expires the salt nor bends the round trip.
    void settingTheWallClockChangesNoSaltOrRoundTrip_data()
    {
        QTest::addColumn<qint64>("setBySeconds");
        QTest::newRow("an hour forward") << qint64(3600);
        QTest::newRow("an hour back") << qint64(-3600);
    }
    void settingTheWallClockChangesNoSaltOrRoundTrip()
    {
        QFETCH(qint64, setBySeconds);
        SimulatedPhoneKey phone;
        auto [key, peripheral, manager] = verifiedPhone(phone);
        phone.setStatusAnswer(SimulatedPhoneKey::StatusAnswer::silence);
        phone.clearReceived();
        manager->refreshSalts();
        settle();
        const QList<Salt> salts = phone.openedSalts();
        QCOMPARE(salts.size(), 1);

        m_clock.setNow(m_clock.now().addSecs(setBySeconds));
        m_clock.advance(7ms);
        phone.sendKeyStatus(*key->keyLockId(), salts[0]);
        settle();
        QVERIFY(phone.receivedOf<CentralCommand::VerifyStatus>().last().success);
        QCOMPARE(key->roundtripTime(), 7.0);
    }

    void threeFailuresInARowEndTheRetries()
    {
        SimulatedPhoneKey phone;
        auto [key, peripheral, manager] = verifiedPhone(phone);
        phone.setStatusAnswer(SimulatedPhoneKey::StatusAnswer::wrongKey);
        phone.clearReceived();
        for (int i = 0; i < 3; ++i) {
            phone.requestSalt({ *key->keyLockId() });
            settle();
        }
        QCOMPARE(phone.receivedOf<CentralCommand::RetryAuthentication>().size(), 2);
        QCOMPARE(lastLine(u"retry authentication"_qs), u"Failed to retry authentication"_qs);
        QCOMPARE(key->state(), State::disconnected);
        QVERIFY(!key->isEnabled());
        QCOMPARE(phone.receivedOf<CentralCommand::VerifyStatus>().size(), 3);

        // A verified status starts the count again.
        phone.setStatusAnswer(SimulatedPhoneKey::StatusAnswer::verify);
        phone.requestSalt();
        settle();
        QCOMPARE(key->state(), State::connected);
        QVERIFY(key->isEnabled());
        phone.setStatusAnswer(SimulatedPhoneKey::StatusAnswer::wrongSalt);
        phone.requestSalt();
        settle();
        QCOMPARE(phone.receivedOf<CentralCommand::RetryAuthentication>().size(), 3);
    }

    void saltRequestsSelectTheKeysOfThePhone()
    {
        SimulatedPhoneKey phone;
        const QUuid identifier = QUuid::createUuid();
        auto first = addPhoneKey(identifier);
        auto second = addPhoneKey(identifier, "0A:1B:2C:3D:4E:60");
        auto peripheral = servePhone(phone, identifier, { first, second });
        phone.setStatusAnswer(SimulatedPhoneKey::StatusAnswer::silence);
        auto manager = makeManager();
        settle();
        QCOMPARE(phone.receivedOf<CentralCommand::KeyUpdateSalt>().size(), 2);
        QCOMPARE(first->state(), State::verifyingKey);

        phone.sendKeyStatus(*first->keyLockId(), phone.openedSalts().first());
        settle();
        QCOMPARE(first->state(), State::connected);
        phone.clearReceived();
        phone.requestSalt();
        settle();
        QCOMPARE(phone.receivedOf<CentralCommand::KeyUpdateSalt>().size(), 2);
        QCOMPARE(first->state(), State::connected);
        QCOMPARE(second->state(), State::verifyingKey);

        // Ids the phone's keys do not carry get nothing at all.
        phone.clearReceived();
        const KeyLockId unknown { u"DEADBEEF"_qs, u"0001"_qs };
        phone.requestSalt({ unknown });
        phone.sendKeyStatus(unknown, makeSalt());
        settle();
        QVERIFY(phone.received().isEmpty());
    }

    void writeErrorsMapToKeyStates_data()
    {
        QTest::addColumn<BluetoothError>("error");
        QTest::addColumn<bool>("twoKeys");
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("mapped");

        using Kind = BluetoothError::Kind;
        QTest::newRow("5 marks the key") << BluetoothError(Kind::failed, u"auth"_qs, 5) << false
                                         << State::failedToConnect << true;
        QTest::newRow("not paired counts as 5")
            << BluetoothError(Kind::notPaired, u"Not paired"_qs) << false << State::failedToConnect << true;
        QTest::newRow("6 changes nothing")
            << BluetoothError(Kind::notSupported, u"no"_qs, 6) << false << State::connected << true;
        QTest::newRow("14 disconnects") << BluetoothError(Kind::failed, u"unlikely"_qs, 14) << false
                                        << State::disconnected << true;
        QTest::newRow("15 marks the key and retries")
            << BluetoothError(Kind::failed, u"encryption"_qs, 15) << false << State::failedToConnect << true;
        QTest::newRow("8 disconnects without a mapped error")
            << BluetoothError(Kind::notAuthorized, u"auth"_qs, 8) << false << State::disconnected << false;
        QTest::newRow("two keys on the phone: no change")
            << BluetoothError(Kind::failed, u"unlikely"_qs, 14) << true << State::connected << false;
    }
    void writeErrorsMapToKeyStates()
    {
        QFETCH(BluetoothError, error);
        QFETCH(bool, twoKeys);
        QFETCH(State, state);
        QFETCH(bool, mapped);

        SimulatedPhoneKey phone;
        const QUuid identifier = QUuid::createUuid();
        auto key = addPhoneKey(identifier);
        QList<std::shared_ptr<QuillmarGo>> keys { key };
        if (twoKeys) {
            keys.append(addPhoneKey(identifier, "0A:1B:2C:3D:4E:60"));
        }
        auto peripheral = servePhone(phone, identifier, keys);
        auto manager = makeManager();
        settle();
        QCOMPARE(key->state(), State::connected);

        LogStore::shared().clear();
        phone.clearReceived();
        phone.setStatusAnswer(SimulatedPhoneKey::StatusAnswer::silence);
        phone.failNextWrite(error);
        phone.requestSalt({ *key->keyLockId() });
        settle();
        QCOMPARE(key->state(), state);
        QCOMPARE(test::logLines(u"KeyAuth").filter(u"Peripheral error:"_qs).size(), mapped ? 1 : 0);

        phone.clearReceived();
        m_clock.advance(KeyAuthCentralManager::EncryptionRetryDelay);
        settle();
        const bool retried = error.attCode() == 15;
        QCOMPARE(phone.receivedOf<CentralCommand::KeyUpdateSalt>().size(), retried ? keys.size() : 0);
        QCOMPARE(phone.receivedOf<CentralCommand::LockName>().size(), retried ? 1 : 0);
    }

    void theSignalIsReadAtItsCadence_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("twoKeys");
        QTest::addColumn<QList<int>>("readTicks");

        QTest::newRow("a present key: every fifth tick") << true << false << QList { 5, 10, 15 };
        QList<int> every;
        for (int tick = 1; tick <= 15; ++tick) {
            every.append(tick);
        }
        QTest::newRow("no present key: every tick") << false << false << every;
        QTest::newRow("two keys on one phone: one read a tick") << false << true << every;
    }
    void theSignalIsReadAtItsCadence()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, twoKeys);
        QFETCH(QList<int>, readTicks);

        SimulatedPhoneKey phone;
        phone.setEnabled(enabled);
        const QUuid identifier = QUuid::createUuid();
        QList<std::shared_ptr<QuillmarGo>> keys { addPhoneKey(identifier) };
        if (twoKeys) {
            keys.append(addPhoneKey(identifier, "0A:1B:2C:3D:4E:60"));
        }
        auto peripheral = servePhone(phone, identifier, keys);
        auto manager = makeManager();
        settle();
        QCOMPARE(keys.first()->authenticated(), enabled);

        QList<int> ticks;
        for (int tick = 1; tick <= 15; ++tick) {
            const int before = peripheral->rssiReads();
            m_clock.advance(KeyAuthCentralManager::RssiInterval);
            settle();
            QVERIFY(peripheral->rssiReads() - before <= 1);
            if (peripheral->rssiReads() > before) {
                ticks.append(tick);
            }
        }
        QCOMPARE(ticks, readTicks);
    }

    // A phone whose link ended and that is not heard is looked for all through its settling time, a
    // quarter second apart, and once more as that time ends; found gone, it is tried with back-off.
    void aLostPhoneIsReconnectedWithBackOff()
    {
        SimulatedPhoneKey phone;
        auto [key, peripheral, manager] = verifiedPhone(phone);
        const int attempts = m_radio->connectionAttempts();
        peripheral->setConnectionError(BluetoothError(BluetoothError::Kind::timedOut, u"timed out"_qs));
        m_radio->simulateDisconnect(peripheral);
        settle();
        QCOMPARE(key->state(), State::disconnected);
        QCOMPARE(m_radio->connectionAttempts(), attempts + 1);
        // Both lines name the phone by its identifier; the reason, empty for a link that simply ended,
        // stays private.
        const QString id = peripheral->identifier().toString(QUuid::WithoutBraces);
        QCOMPARE(lastLine(u"Disconnected from"_qs), u"Disconnected from '"_qs + id + u"': <private>");
        QCOMPARE(lastLine(u"Failed to connect"_qs), u"Failed to connect "_qs + id + u": <private>");

        QList<int> attemptsAtMs;
        for (int elapsed = 50; elapsed <= 9'500; elapsed += 50) {
            const int before = m_radio->connectionAttempts();
            m_clock.advance(50ms);
            settle();
            if (m_radio->connectionAttempts() > before) {
                attemptsAtMs.append(elapsed);
            }
        }
        QCOMPARE(attemptsAtMs, (QList<int> { 250, 500, 750, 1'000, 1'250, 1'500, 1'750, 2'000, 3'000, 5'000, 9'000 }));

        peripheral->setConnectionError(std::nullopt);
        m_clock.advance(8s);
        settle();
        QCOMPARE(key->state(), State::connected);
    }

    void aReturningPhoneIsConnectedWithoutWaitingForItsBackOff_data() { addSightings(true); }
    void aReturningPhoneIsConnectedWithoutWaitingForItsBackOff()
    {
        QFETCH(Sighting, sighting);
        SimulatedPhoneKey phone;
        Away away;
        sendAway(phone, sighting, away, true);
        if (QTest::currentTestFailed()) {
            return;
        }

        away.peripheral->setConnectionError(std::nullopt);
        const int attempts = m_radio->connectionAttempts();
        hear(sighting, away);
        const auto returnedAt = m_clock.monotonicNow();
        settle();
        while (!away.key->authenticated() && m_clock.monotonicNow() - returnedAt < 5s) {
            m_clock.advance(250ms);
            settle();
        }
        QVERIFY(away.key->authenticated());
        QCOMPARE(m_radio->connectionAttempts(), attempts + 1);
        QCOMPARE(phone.receivedOf<CentralCommand::VerifyStatus>().last().success, true);

        // The back-off it cut short makes no attempt of its own; a later loss starts a fresh one.
        m_clock.advance(KeyAuthCentralManager::MaxReconnectDelay);
        settle();
        QCOMPARE(m_radio->connectionAttempts(), attempts + 1);
        away.peripheral->setConnectionError(BluetoothError(BluetoothError::Kind::timedOut, u"timed out"_qs));
        m_radio->simulateDisconnect(away.peripheral);
        settle();
        QCOMPARE(m_radio->connectionAttempts(), attempts + 2);
        m_clock.advance(1s);
        settle();
        QCOMPARE(m_radio->connectionAttempts(), attempts + 3);
    }

    // A phone in sight that refuses every connection is not asked at each advertisement: its attempts
    // keep backing off to a minute apart.
    void aPhoneInSightThatKeepsFailingBacksOff_data() { addSightings(false); }
    void aPhoneInSightThatKeepsFailingBacksOff()
    {
        QFETCH(Sighting, sighting);
        SimulatedPhoneKey phone;
        Away away;
        sendAway(phone, sighting, away, false);
        if (QTest::currentTestFailed()) {
            return;
        }

        QList<int> attemptSeconds;
        for (int second = 0; second < 180; ++second) {
            const int before = m_radio->connectionAttempts();
            for (int i = 0; i < 4; ++i) {
                hear(sighting, away);
                settle();
                m_clock.advance(250ms);
                settle();
            }
            if (m_radio->connectionAttempts() > before) {
                attemptSeconds.append(second);
            }
        }
        QVERIFY2(attemptSeconds.size() <= 10, qPrintable(QString::number(attemptSeconds.size())));
        QVERIFY(attemptSeconds.size() >= 3);
        const int lastGap = attemptSeconds.last() - attemptSeconds.at(attemptSeconds.size() - 2);
        QVERIFY2(lastGap >= 50, qPrintable(QString::number(lastGap)));
        QVERIFY(!away.key->authenticated());
    }

    void deletingTheLastKeyOfAPhoneLetsItGo()
    {
        SimulatedPhoneKey phone;
        const QUuid identifier = QUuid::createUuid();
        auto kept = addPhoneKey(identifier);
        auto deleted = addPhoneKey(identifier, "0A:1B:2C:3D:4E:60");
        auto peripheral = servePhone(phone, identifier, { kept, deleted });
        auto manager = makeManager();
        settle();
        const QUuid keyService = GattServices::keyService().rawValue();
        const QUuid keyCommand = GattCharacteristics::keyCommand().rawValue();

        // Another key still uses the phone: nothing is undone.
        manager->deleteKey(deleted);
        m_user->deleteKey(*deleted);
        settle();
        QVERIFY(peripheral->isNotifying(keyService, keyCommand));
        QCOMPARE(peripheral->state(), platform::BluetoothPeripheral::LinkState::connected);

        const int attempts = m_radio->connectionAttempts();
        manager->deleteKey(kept);
        settle();
        m_user->deleteKey(*kept);
        QVERIFY(!peripheral->isNotifying(keyService, keyCommand));
        QCOMPARE(peripheral->state(), platform::BluetoothPeripheral::LinkState::disconnected);
        m_clock.advance(KeyAuthCentralManager::MaxReconnectDelay);
        settle();
        QCOMPARE(m_radio->connectionAttempts(), attempts);
    }

    // Bonding moved the phone to its identity address: its keys follow it, stored, and the phone is
    // still theirs when it connects.
    void aBondedPhoneKeepsItsKeysUnderItsNewIdentifier()
    {
        SimulatedPhoneKey phone;
        const QUuid privateAddress = QUuid::createUuid();
        auto key = addPhoneKey(privateAddress);
        auto manager = makeManager();
        settle();
        const QUuid identityAddress = QUuid::createUuid();
        auto peripheral = servePhone(phone, identityAddress, { key });
        manager->centralManagerDidChangeIdentifier(peripheral, privateAddress);
        QCOMPARE(key->peripheralId(), std::optional(PeripheralId(identityAddress)));
        QCOMPARE(UserStore(m_keychain, UserEnvironment {}).users().constFirst()->keys().constFirst()->peripheralId(),
            std::optional(PeripheralId(identityAddress)));
        manager->centralManagerDidConnect(peripheral);
        settle();
        QCOMPARE(key->peripheral(), peripheral);
    }

    void addKeyWaitsForThePowerOn()
    {
        m_radio->simulateState(BluetoothRadio::State::poweredOff);
        SimulatedPhoneKey phone;
        const QUuid identifier = QUuid::createUuid();
        auto key = addPhoneKey(identifier);
        auto peripheral = servePhone(phone, identifier, { key });
        auto manager = makeManager();
        settle();

        QCoro::Task<> first = manager->addKey(key);
        QCoro::Task<> second = manager->addKey(key);
        for (const auto state : { BluetoothRadio::State::unauthorized, BluetoothRadio::State::resetting,
                 BluetoothRadio::State::poweredOff }) {
            m_radio->simulateState(state);
            settle();
            QVERIFY(!first.isReady() && !second.isReady());
        }
        m_radio->simulateState(BluetoothRadio::State::poweredOn);
        settle();
        QVERIFY(first.isReady() && second.isReady());
        QCOMPARE(key->state(), State::connected);
        QVERIFY(test::logLines(u"KeyAuth")
                    .contains(u"New peripheral:   "_qs + identifier.toString(QUuid::WithoutBraces)
                        + u"\nKnown Peripheral: " + identifier.toString(QUuid::WithoutBraces)));
        // The phone shows by its identifier only: its name is its owner's.
        QVERIFY(!test::logLines(u"KeyAuth").join(u'\n').contains(u"Ann's phone"));

        // With the radio on it runs at once: a second key of the same phone takes its peripheral and
        // is asked to authenticate without a new connection.
        const int attempts = m_radio->connectionAttempts();
        auto added = addPhoneKey(identifier, "0A:1B:2C:3D:4E:60");
        QCoro::Task<> third = manager->addKey(added);
        QVERIFY(third.isReady());
        settle();
        QCOMPARE(added->peripheral(), peripheral);
        QCOMPARE(
            phone.receivedOf<CentralCommand::RetryAuthentication>().last().keyLockIds, QList { *added->keyLockId() });
        QCOMPARE(m_radio->connectionAttempts(), attempts);

        // Nothing to reach: still named and announced.
        auto lonely = std::make_shared<QuillmarGo>(u"Lonely"_qs, m_user->id(), DevicePlatformType::iPhone,
            *SerialNumber::fromString(u"0A:1B:2C:3D:4E:70"_qs), EncryptionKey(AESKey(makeSalt().rawValue())),
            PeripheralId(LowercaseUUID(QUuid())), nullptr, m_environment);
        lonely->setPeripheralId(std::nullopt);
        QCoro::Task<> fourth = manager->addKey(lonely);
        QVERIFY(fourth.isReady());
        QCOMPARE(lastLine(u"Unable to pair"_qs), u"Unable to pair with peripheral"_qs);
        QCOMPARE(lonely->name(), u"No Name"_qs);
    }

    void approvalGoesToTheConnectedPhones_data()
    {
        QTest::addColumn<SimulatedPhoneKey::ApprovalAnswer>("answer");
        QTest::addColumn<AuthResponseStatus>("status");
        using A = SimulatedPhoneKey::ApprovalAnswer;
        QTest::newRow("approved") << A::approve << AuthResponseStatus::accepted;
        QTest::newRow("denied") << A::deny << AuthResponseStatus::rejected;
        QTest::newRow("approved with another challenge") << A::approveOtherChallenge << AuthResponseStatus::rejected;
    }
    void approvalGoesToTheConnectedPhones()
    {
        QFETCH(SimulatedPhoneKey::ApprovalAnswer, answer);
        QFETCH(AuthResponseStatus, status);

        SimulatedPhoneKey phone;
        SimulatedPhoneKey secondPhone;
        const QUuid firstId = QUuid::createUuid();
        const QUuid secondId = QUuid::createUuid();
        servePhone(phone, firstId, { addPhoneKey(firstId) });
        servePhone(secondPhone, secondId, { addPhoneKey(secondId, "0A:1B:2C:3D:4E:60") });
        auto manager = makeManager();
        settle();
        phone.setApprovalAnswer(answer);
        secondPhone.setApprovalAnswer(answer);

        const AuthRequest request(u"REQ-1"_qs, u"https://example.com"_qs, AuthResponseStatus::pending);
        m_center.postOwned(BridgeAuthorisationKeys::notificationAuthenticateWithOTP.toString(),
            std::make_unique<AuthRequestNotice>(request));
        settle();

        QCOMPARE(phone.receivedOf<CentralCommand::AuthRequest>().size(), 1);
        QCOMPARE(secondPhone.receivedOf<CentralCommand::AuthRequest>().size(), 1);
        QVERIFY(m_gateway->registered.isEmpty());
        // Both phones answer; the first answer decides, and the request is done with: the other
        // phone's answer finds nothing to approve.
        QCOMPARE(m_responses.size(), 2);
        QCOMPARE(m_responses.first().requestID, u"REQ-1"_qs);
        QCOMPARE(m_responses.first().status, status);
        QCOMPARE(m_responses.last().requestID, u"REQ-1"_qs);
        QCOMPARE(m_responses.last().status, AuthResponseStatus::rejected);
        // The challenge stays out of the stored log.
        QVERIFY(test::logLines(u"KeyAuth").filter(request.challengeValue()).isEmpty());
    }

    void withoutAConnectedPhoneTheGatewayIsPolled_data()
    {
        QTest::addColumn<bool>("failRegistration");
        QTest::addColumn<bool>("failQuery");
        QTest::addColumn<int>("emptyAnswers");
        QTest::addColumn<QString>("answeredChallenge"); // "own", another one, or none
        QTest::addColumn<AuthResponseStatus>("status");
        QTest::addColumn<int>("queries");

        QTest::newRow("approved with its challenge")
            << false << false << 2 << "own" << AuthResponseStatus::accepted << 3;
        QTest::newRow("approved with another challenge")
            << false << false << 0 << "00112233445566778899AABBCCDDEEFF" << AuthResponseStatus::rejected << 1;
        QTest::newRow("registration fails") << true << false << 0 << "" << AuthResponseStatus::rejected << 0;
        QTest::newRow("a query fails") << false << true << 0 << "" << AuthResponseStatus::rejected << 1;
        QTest::newRow("31 answers without completion")
            << false << false << 40 << "" << AuthResponseStatus::rejected << 31;
    }
    void withoutAConnectedPhoneTheGatewayIsPolled()
    {
        QFETCH(bool, failRegistration);
        QFETCH(bool, failQuery);
        QFETCH(int, emptyAnswers);
        QFETCH(QString, answeredChallenge);
        QFETCH(AuthResponseStatus, status);
        QFETCH(int, queries);

        addPhoneKey(QUuid::createUuid());
        auto manager = makeManager();
        settle();
        m_gateway->failRegistration = failRegistration;
        m_gateway->failQuery = failQuery;
        const AuthRequest request(u"REQ-2"_qs, u"https://example.com"_qs, AuthResponseStatus::pending);
        manager->authenticateWithOTP(request);
        settle();
        QCOMPARE(m_gateway->registered.size(), 1);
        QCOMPARE(m_gateway->registered.first().keyChallenge.size(), 1);
        QCOMPARE(manager->isPollingApproval(), !failRegistration);

        for (int tick = 0; tick < 40 && manager->isPollingApproval(); ++tick) {
            if (tick == emptyAnswers && !answeredChallenge.isEmpty()) {
                m_gateway->nextAnswers = { ChallengeResponse { u"REQ-2"_qs, true, u""_qs, std::nullopt,
                    OTPUserResponse { answeredChallenge == u"own" ? request.challengeValue() : answeredChallenge, true,
                        u"0A1B2C3D4E5F"_qs },
                    u"https://example.com"_qs } };
            }
            m_clock.advance(KeyAuthCentralManager::ApprovalPollInterval);
            settle();
            QCOMPARE(m_gateway->queries.size(), std::min(tick + 1, queries));
        }
        QCOMPARE(m_gateway->queries.size(), queries);
        QCOMPARE(m_responses.size(), 1);
        QCOMPARE(m_responses.first().requestID, u"REQ-2"_qs);
        QCOMPARE(m_responses.first().status, status);
        if (status == AuthResponseStatus::accepted) {
            QCOMPARE(m_gateway->queries.last().requestIds, QList { u"REQ-2"_qs });
        }
        m_clock.advance(KeyAuthCentralManager::ApprovalPollInterval * 2);
        settle();
        QVERIFY(!manager->isPollingApproval());
        QCOMPARE(m_responses.size(), 1);
    }

    // Without a phone key there is no challenge to seal: nothing goes to the gateway and no polling
    // starts.
    void withoutAPhoneKeyNoChallengeIsPosted()
    {
        auto manager = makeManager();
        settle();
        manager->authenticateWithOTP(AuthRequest(u"REQ-3"_qs, u"https://example.com"_qs, AuthResponseStatus::pending));
        settle();
        QVERIFY(m_gateway->registered.isEmpty());
        QVERIFY(!manager->isPollingApproval());
        QVERIFY(test::logLines(u"KeyAuth", LogLevel::Error).contains(u"Challenge generation failed"_qs));
        m_clock.advance(KeyAuthCentralManager::ApprovalPollInterval * 2);
        settle();
        QVERIFY(m_gateway->queries.isEmpty());
    }

    // A request the phone denied over Bluetooth is done with: a later gateway flow, answered at its
    // first query, asks about its own request only and stops at the next tick.
    void aRequestDeniedOverBluetoothIsNotPolledAfterwards()
    {
        SimulatedPhoneKey phone;
        auto [key, peripheral, manager] = verifiedPhone(phone);
        phone.setApprovalAnswer(SimulatedPhoneKey::ApprovalAnswer::deny);
        manager->authenticateWithOTP(AuthRequest(u"REQ-BT"_qs, u"https://example.com"_qs, AuthResponseStatus::pending));
        settle();
        QCOMPARE(phone.receivedOf<CentralCommand::AuthRequest>().size(), 1);
        QCOMPARE(m_responses.size(), 1);
        QCOMPARE(m_responses.first().status, AuthResponseStatus::rejected);

        // The phone goes out of range; the next request goes to the gateway.
        peripheral->setConnectionError(BluetoothError(BluetoothError::Kind::timedOut, u"timed out"_qs));
        m_radio->simulateDisconnect(peripheral);
        settle();
        QVERIFY(!key->isConnected());
        const AuthRequest request(u"REQ-WEB"_qs, u"https://example.com"_qs, AuthResponseStatus::pending);
        manager->authenticateWithOTP(request);
        settle();
        QCOMPARE(m_gateway->registered.size(), 1);
        QVERIFY(manager->isPollingApproval());
        m_gateway->nextAnswers = { ChallengeResponse { u"REQ-WEB"_qs, true, u""_qs, std::nullopt,
            OTPUserResponse { request.challengeValue(), true, u"0A1B2C3D4E5F"_qs }, u"https://example.com"_qs } };
        m_clock.advance(KeyAuthCentralManager::ApprovalPollInterval);
        settle();
        QCOMPARE(m_responses.size(), 2);
        QCOMPARE(m_responses.last().requestID, u"REQ-WEB"_qs);
        QCOMPARE(m_responses.last().status, AuthResponseStatus::accepted);
        QCOMPARE(m_gateway->queries.size(), 1);
        QCOMPARE(m_gateway->queries.first().requestIds, QList { u"REQ-WEB"_qs });

        m_clock.advance(KeyAuthCentralManager::ApprovalPollInterval);
        settle();
        QVERIFY(!manager->isPollingApproval());
        QCOMPARE(m_gateway->queries.size(), 1);
        QCOMPARE(m_responses.size(), 2);
    }

    void theGatewayFlowRunsOverHttp_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<AuthResponseStatus>("status");
        QTest::newRow("approved") << true << AuthResponseStatus::accepted;
        QTest::newRow("denied") << false << AuthResponseStatus::rejected;
    }
    void theGatewayFlowRunsOverHttp()
    {
        QFETCH(bool, approve);
        QFETCH(AuthResponseStatus, status);

        auto key = addPhoneKey(QUuid::createUuid());
        test::FakeWebService service;
        test::FakePushGateway gateway(service);
        gateway.setPhone(
            test::FakePushGateway::phoneWithKey(key->serialNumber().text(), key->encryptionKey(), approve));
        auto client = std::make_shared<TwoFactorClient>(service.makeClient());
        client->setPushGatewayBaseURL(gateway.baseUrl());
        KeyAuthCentralManager manager(m_radio, m_store, client, m_clock, m_center);
        settle();

        const AuthRequest request(u"REQ-4"_qs, u"https://example.com/login"_qs, AuthResponseStatus::pending);
        manager.authenticateWithOTP(request);
        QTRY_COMPARE(gateway.posted().size(), 1);
        QCOMPARE(gateway.posted().first().requestId, u"REQ-4"_qs);
        QCOMPARE(gateway.posted().first().webUrl, u"https://example.com/login"_qs);
        QCOMPARE(gateway.posted().first().keyChallenge.size(), 1);
        QCOMPARE(gateway.posted().first().keyChallenge.first().serial, key->serialNumber().text());
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_clock.advance(KeyAuthCentralManager::ApprovalPollInterval);
                return !m_responses.isEmpty();
            },
            5000));
        QCOMPARE(m_responses.size(), 1);
        QCOMPARE(m_responses.first().requestID, u"REQ-4"_qs);
        QCOMPARE(m_responses.first().status, status);
        // The answered request is not asked about again.
        m_clock.advance(KeyAuthCentralManager::ApprovalPollInterval);
        settle();
        QVERIFY(!manager.isPollingApproval());
        QCOMPARE(gateway.queryCount(), 1);
        QCOMPARE(m_responses.size(), 1);
    }

    void aSlowGatewayHasOneQueryAtATime()
    {
        addPhoneKey(QUuid::createUuid());
        auto manager = makeManager();
        settle();
        m_gateway->holdQueries = true;
        const AuthRequest request(u"REQ-3"_qs, u"https://example.com"_qs, AuthResponseStatus::pending);
        manager->authenticateWithOTP(request);
        for (int tick = 0; tick < 3; ++tick) {
            m_clock.advance(KeyAuthCentralManager::ApprovalPollInterval);
            settle();
        }
        QCOMPARE(m_gateway->queries.size(), 1);
        m_gateway->holdQueries = false;
        Q_EMIT m_gateway->released();
        settle();
        m_clock.advance(KeyAuthCentralManager::ApprovalPollInterval);
        settle();
        QCOMPARE(m_gateway->queries.size(), 2);
        QVERIFY(m_responses.isEmpty());
    }

    void insufficientEncryptionRetriesOncePerPhone()
    {
        SimulatedPhoneKey phone;
        auto [key, peripheral, manager] = verifiedPhone(phone);
        phone.setStatusAnswer(SimulatedPhoneKey::StatusAnswer::silence);
        for (int failure = 0; failure < 2; ++failure) {
            phone.failNextWrite(BluetoothError(BluetoothError::Kind::failed, u"encryption"_qs, 15));
            phone.requestSalt({ *key->keyLockId() });
            settle();
            m_clock.advance(1s);
        }
        phone.clearReceived();
        m_clock.advance(KeyAuthCentralManager::EncryptionRetryDelay);
        settle();
        QCOMPARE(phone.receivedOf<CentralCommand::LockName>().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestKeyAuthCentralManager)
#include "TestKeyAuthCentralManager.moc"
