#include <QScopeGuard>
#include <QTest>

#include "app/KeyAuth/BinaryEncoder.h"
#include "app/KeyAuth/CentralCommand.h"
#include "app/KeyAuth/KeyAuthNotifications.h"
#include "app/KeyAuth/KeyAuthPeripheralManager.h"
#include "app/KeyAuth/TurnOffQuillmarIntent.h"
#include "app/KeyAuth/TurnOnQuillmarIntent.h"
#include "app/Proximity/GeoFenceMonitor.h"
#include "app/Proximity/GeoFenceMonitorKeys.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "core/KeyDevices/Lock.h"
#include "core/VaultSessions/SharedSuiteFlags.h"
#include "app/KeyAuth/BinaryDecoder.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "platform/Location/memory/MemoryLocationMonitor.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "platform/Widgets/memory/RecordingWidgetCenter.h"
#include "tests/support/FakeBluez.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"
#include "tests/support/PrivateDBusDaemon.h"
#include "tests/support/QueueDrained.h"
#include "tests/support/SettledCenter.h"
#include "tests/support/SimulatedPhoneCentral.h"

using namespace quillmar;
using namespace std::chrono_literals;
using platform::BluetoothRadio;
using test::SimulatedPhoneCentral;
using AuthState = Lock::AuthState;

namespace {

const QUuid PhoneId = QUuid::fromString(u"11111111-1111-4111-8111-111111111111");
const QUuid OtherPhoneId = QUuid::fromString(u"22222222-2222-4222-8222-222222222222");
const QUuid StrangerId = QUuid::fromString(u"33333333-3333-4333-8333-333333333333");
const EncryptionKey AnnKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));

std::shared_ptr<Lock> makeLock(const QUuid& central, const QString& lockId, const QString& serial, const QString& name)
{
    return std::make_shared<Lock>(
        CentralId(LowercaseUUID(central)), *LockId::fromString(lockId), name, *SerialNumber::fromString(serial));
}

QByteArray encode(const CentralCommand& command)
{
    return BinaryEncoder::encode(command);
}

// One row of the write table, filled in the order of its columns: writer, value, the lock's state
// before, the result, its state after, the log line.
struct WriteRow {
    const char* name;
    QString writer;
    QByteArray value;
    int deskState;
    int result;
    int deskStateAfter;
    QString logLine;
};

struct WriteRowStream {
    WriteRow& row;
    int field = 0;

    WriteRowStream& operator<<(const QString& text)
    {
        (field == 0 ? row.writer : row.logLine) = text;
        ++field;
        return *this;
    }
    WriteRowStream& operator<<(const char* text) { return *this << QString::fromUtf8(text); }
    WriteRowStream& operator<<(const QByteArray& value)
    {
        row.value = value;
        ++field;
        return *this;
    }
    WriteRowStream& operator<<(int value)
    {
        (field == 2 ? row.deskState : field == 3 ? row.result : row.deskStateAfter) = value;
        ++field;
        return *this;
    }
};

// Ann's account with two locks paired with her phone and one with another phone, the shared suite, the
// standard suite, a geofence monitor and a manual clock; the manager and the phones come on demand.
struct Fixture {
    std::shared_ptr<platform::MemoryBluetoothRadio> radio = std::make_shared<platform::MemoryBluetoothRadio>();
    std::shared_ptr<platform::MemoryKeychain> keychain = std::make_shared<platform::MemoryKeychain>();
    std::shared_ptr<UserStore> store = std::make_shared<UserStore>(keychain, UserEnvironment {});
    std::shared_ptr<platform::MemorySettingsStore> suite = std::make_shared<platform::MemorySettingsStore>(u"g"_qs);
    std::shared_ptr<platform::MemorySettingsStore> standard
        = std::make_shared<platform::MemorySettingsStore>(u"standard"_qs);
    std::shared_ptr<platform::RecordingWidgetCenter> widgets = std::make_shared<platform::RecordingWidgetCenter>();
    std::shared_ptr<SharedSuiteFlags> flags = std::make_shared<SharedSuiteFlags>(suite, widgets);
    NotificationCenter center;
    test::ManualClock clock;
    platform::MemoryLocationMonitor* location = nullptr;
    std::shared_ptr<GeoFenceMonitor> geofence;
    std::shared_ptr<User> ann;
    std::shared_ptr<Lock> desk;
    std::shared_ptr<Lock> den;
    std::shared_ptr<Lock> office
        = makeLock(OtherPhoneId, u"aaaaaaaa-0000-4000-8000-000000000003"_qs, u"AA:BB:CC:DD:EE:03"_qs, u"Office"_qs);
    // Set, the manager runs over this radio instead of the simulated one.
    std::shared_ptr<platform::BluetoothRadio> otherRadio;
    std::unique_ptr<KeyAuthPeripheralManager> manager;
    QObject context;
    QStringList posted;
    QList<AuthRequestPayload> otpRequests;
    ObservationToken allKeysObservation;
    ObservationToken otpObservation;

    explicit Fixture(bool withLocks = true, const QUuid& phoneId = PhoneId)
        : desk(makeLock(phoneId, u"aaaaaaaa-0000-4000-8000-000000000001"_qs, u"AA:BB:CC:DD:EE:01"_qs, u"Desk"_qs))
        , den(makeLock(phoneId, u"aaaaaaaa-0000-4000-8000-000000000002"_qs, u"AA:BB:CC:DD:EE:02"_qs, u"Den"_qs))
    {
        ann = User::make(u"ann@example.com"_qs, u"Ann"_qs, UserId(LowercaseUUID(QUuid::createUuid())), {});
        ann->setEncryptionKey(AnnKey);
        if (withLocks) {
            ann->addLock(desk);
            ann->addLock(den);
            ann->addLock(office);
        }
        store->addUser(ann);
        allKeysObservation = center.observe(KeyAuthNotifications::allKeysEnabled.toString(), &context,
            [this](const Notification& notification) { posted.append(notification.name); });
        otpObservation = center.observe(
            KeyAuthNotifications::receivedOTPRequest.toString(), &context, [this](const Notification& notification) {
                if (const auto* notice = qobject_cast<const AuthRequestPayloadNotice*>(notification.object.data())) {
                    otpRequests.append(notice->payload());
                }
            });
    }

    // Saved safe regions make the geofence monitor's state count; one is reported as told.
    void saveRegion(std::optional<platform::RegionState> reported)
    {
        GeofenceRegion region;
        region.identifier = QUuid::createUuid();
        region.name = u"Home"_qs;
        region.center = { 52.52, 13.4 };
        region.radius = 150;
        keychain->putRaw(GeoFenceMonitorKeys::regionsItem.toString(), json::encodeToBytes(QList { region }));
        auto monitor = std::make_unique<platform::MemoryLocationMonitor>();
        location = monitor.get();
        geofence = std::make_shared<GeoFenceMonitor>(keychain, std::move(monitor), center, flags);
        if (reported) {
            geofence->updateState(*reported, region.identifier.toString(QUuid::WithoutBraces).toUpper());
        }
    }

    KeyAuthPeripheralManager& start()
    {
        manager = std::make_unique<KeyAuthPeripheralManager>(
            otherRadio ? otherRadio : radio, store, geofence, flags, standard, clock, center);
        return *manager;
    }

    // Started, with the service published.
    KeyAuthPeripheralManager& started()
    {
        start();
        [&] { QTRY_COMPARE(radio->publishedServices().size(), 1); }();
        return *manager;
    }

    std::unique_ptr<SimulatedPhoneCentral> phone(const QUuid& id, QList<std::shared_ptr<Lock>> locks)
    {
        QList<SimulatedPhoneCentral::Pairing> pairings;
        for (const auto& lock : locks) {
            pairings.append({ lock->keyLockId(), AnnKey });
        }
        return std::make_unique<SimulatedPhoneCentral>(*radio, id, pairings);
    }
};

} // namespace

class TestKeyAuthPeripheralManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    // Subscription, salt, status and verdict with the simulated phone; then a read, a rename and
    // the phone leaving. The service is advertised while a lock is stored.
    void aPhoneKeyAuthenticatesOverTheWholeExchange()
    {
        Fixture f;
        auto& manager = f.started();
        QCOMPARE(manager.state(), KeyAuthPeripheralManager::State::serviceAdded);
        QCOMPARE(f.radio->publishedServices().first().characteristics.first().permissions, 0x0F);
        QTRY_COMPARE(f.radio->advertisements().size(), 1);
        QCOMPARE(f.radio->advertisements().first().serviceUuids, QList { GattServices::keyService().rawValue() });
        QVERIFY(f.suite->value(platform::SettingKey<bool> { u"isBTEnabled", false }));

        const auto phone = f.phone(PhoneId, { f.desk, f.den });
        QVERIFY(phone->subscribe());
        QTRY_COMPARE(phone->statuses(f.den->keyLockId()).size(), 1);
        QTRY_COMPARE(f.desk->state(), AuthState::authenticated);
        QTRY_COMPARE(f.den->state(), AuthState::authenticated);
        // Only this phone's locks were asked for, and both answers said enabled.
        QCOMPARE(phone->receivedOf<PeripheralCommand::RequestSalt>().first().keyLockIds,
            (QList { f.desk->keyLockId(), f.den->keyLockId() }));
        QVERIFY(phone->statuses(f.desk->keyLockId()).first().isEnabled);
        QCOMPARE(phone->rejectedStatuses(), 0);
        QCOMPARE(f.desk->central(), std::static_pointer_cast<platform::BluetoothCentral>(phone->central()));
        QCOMPARE(f.office->state(), AuthState::notAuthenticated);
        QVERIFY(!f.office->central());
        QTRY_COMPARE(phone->central()->responses().size(), 4);
        for (const auto& response : phone->central()->responses()) {
            QCOMPARE(response.result, 0);
        }

        const quint64 read = phone->read();
        const quint64 rename = phone->write(CentralCommand(CentralCommand::LockName { u"Ann's laptop"_qs }));
        QTRY_VERIFY(phone->result(rename));
        QCOMPARE(*phone->result(read), 0);
        QCOMPARE(phone->central()->responses().at(4).value, QByteArray::fromHex("03"));
        QCOMPARE(*phone->result(rename), 0);
        QCOMPARE(f.desk->name(), u"Ann's laptop"_qs);
        QCOMPARE(f.den->name(), u"Ann's laptop"_qs);
        QCOMPARE(f.radio->unansweredRequests(), 0);

        phone->unsubscribe();
        QTRY_COMPARE(f.desk->state(), AuthState::notAuthenticated);
        QVERIFY(!f.desk->central());
        // The phone shows by its identifier: the name it gives its lock is often its owner's.
        const QStringList lines = test::logLines(u"KeyAuth");
        QVERIFY(lines.contains(u"Unsubscribe from '11111111-1111-4111-8111-111111111111' for Key Command"_qs));
        QVERIFY(!lines.join(u'\n').contains(u"Ann's laptop"));
    }

    void aSubscriberWithoutLocksIsAskedForNone()
    {
        Fixture f;
        f.started();
        const auto stranger = f.phone(StrangerId, {});
        QVERIFY(stranger->subscribe());
        QTRY_COMPARE(stranger->central()->notifications().size(), 1);
        QCOMPARE(stranger->central()->notifications().first().value, QByteArray::fromHex("01"));
    }

    // A stored serial number may be valid while its last two groups hold no hex digit: the lock's
    // key-lock id then has no bytes, its salt request cannot be encoded and is dropped, logged.
    void aCommandThatCannotBeEncodedIsDroppedAndLogged()
    {
        Fixture f(false);
        const auto odd
            = makeLock(PhoneId, u"aaaaaaaa-0000-4000-8000-000000000004"_qs, u"AABBCC:DDEE01::::"_qs, u"Odd"_qs);
        f.ann->addLock(odd);
        f.started();
        const auto phone = f.phone(PhoneId, {});
        QVERIFY(phone->subscribe());
        QTRY_VERIFY(test::logLines(u"KeyAuth").contains(u"PeripheralCommand should be binary encodable"_qs));
        QCOMPARE(phone->central()->notifications().size(), 0);
    }

    // One write, one answer: each failure with its ATT result and its log line, on the simulated radio
    // and through BlueZ, which carries 0x05, 0x0F and 0x11 as 0x0E. The lock is first put in the given
    // state.
    void eachWriteIsAnsweredWithItsResult_data()
    {
        QTest::addColumn<bool>("bluez");
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("deskState");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("deskStateAfter");
        QTest::addColumn<QString>("logLine");

        Fixture f;
        const KeyLockId desk = f.desk->keyLockId();
        const KeyLockId office = f.office->keyLockId();
        const auto salt = [](const EncryptionKey& key) {
            return *key.encrypt(Salt(QByteArray(16, '\x07')), EncryptionKey::Padding::None);
        };
        const KeyLockId unknown = KeyLockId::make(*LockId::fromString(u"bbbbbbbb-0000-4000-8000-000000000009"_qs),
            *SerialNumber::fromString(u"AA:BB:CC:DD:EE:09"_qs));
        const int notAuthenticated = int(AuthState::notAuthenticated);
        const int verifying = int(AuthState::verifying);
        const int failure = int(AuthState::failure);
        const int authenticated = int(AuthState::authenticated);
        QList<WriteRow> table;
        const auto row = [&table](const char* name) {
            table.append(WriteRow { name, {}, {}, 0, 0, 0, {} });
            return WriteRowStream { table.last() };
        };

        row("empty value") << "phone" << QByteArray() << notAuthenticated << 0x06 << notAuthenticated
                           << "Unknown command: ";
        row("unknown command byte") << "phone" << QByteArray::fromHex("09") << notAuthenticated << 0x06
                                    << notAuthenticated << "Unknown command: 09";
        row("rename by a central without locks")
            << "stranger" << encode(CentralCommand(CentralCommand::LockName { u"X"_qs })) << notAuthenticated << 0x05
            << notAuthenticated << "Receive Write Lock Name: No lock available for {stranger}";
        row("salt for an unknown lock") << "phone"
                                        << encode(
                                               CentralCommand(CentralCommand::KeyUpdateSalt { salt(AnnKey), unknown }))
                                        << notAuthenticated << 0x00 << notAuthenticated
                                        << "Lock not found for " + unknown.id();
        row("salt for another phone's lock")
            << "phone" << encode(CentralCommand(CentralCommand::KeyUpdateSalt { salt(AnnKey), office }))
            << notAuthenticated << 0x05 << notAuthenticated << "Lock not found for " + office.id();
        row("salt that is no whole block")
            << "phone"
            << encode(CentralCommand(CentralCommand::KeyUpdateSalt { Encrypted<Salt>(QByteArray(15, 'x')), desk }))
            << notAuthenticated << 0x0F << notAuthenticated << "Failed to decrypt salt for " + desk.id();
        row("salt makes a lock verifying")
            << "phone" << encode(CentralCommand(CentralCommand::KeyUpdateSalt { salt(AnnKey), desk }))
            << notAuthenticated << 0x00 << verifying << "Update key status for " + desk.id() + ": Key Enabled";
        row("salt of an authenticated lock keeps it")
            << "phone" << encode(CentralCommand(CentralCommand::KeyUpdateSalt { salt(AnnKey), desk })) << authenticated
            << 0x00 << authenticated << "Update key status for " + desk.id() + ": Key Enabled";
        row("verdict for an unknown lock")
            << "phone" << encode(CentralCommand(CentralCommand::VerifyStatus { true, unknown })) << verifying << 0x05
            << verifying << "Verify Status: No lock available for {phone}";
        row("verdict for another phone's lock")
            << "phone" << encode(CentralCommand(CentralCommand::VerifyStatus { true, office })) << verifying << 0x05
            << verifying << "Verify Status: No lock available for {phone}";
        row("failed verdict while verifying")
            << "phone" << encode(CentralCommand(CentralCommand::VerifyStatus { false, desk })) << verifying << 0x0F
            << failure << "Failed to verify key for <private>, keyLockId: " + desk.id();
        row("failed verdict after a failure")
            << "phone" << encode(CentralCommand(CentralCommand::VerifyStatus { false, desk })) << failure << 0x11
            << failure << "The key is in wrong state: Failure";
        row("good verdict without a salt")
            << "phone" << encode(CentralCommand(CentralCommand::VerifyStatus { true, desk })) << notAuthenticated
            << 0x00 << authenticated
            << "The key is in wrong state (Not Connected), but verify status succeeded: <private>, keyLockId: "
                + desk.id();

        for (const bool bluez : { false, true }) {
            for (const WriteRow& r : std::as_const(table)) {
                const bool substituted = bluez && (r.result == 0x05 || r.result == 0x0F || r.result == 0x11);
                QTest::addRow("%s: %s", bluez ? "bluez" : "memory", r.name)
                    << bluez << r.writer << r.value << r.deskState << (substituted ? 0x0E : r.result)
                    << r.deskStateAfter << r.logLine;
            }
        }
    }

    void eachWriteIsAnsweredWithItsResult()
    {
        QFETCH(bool, bluez);
        QFETCH(QString, writer);
        QFETCH(QByteArray, value);
        QFETCH(int, deskState);
        QFETCH(int, result);
        QFETCH(int, deskStateAfter);
        QFETCH(QString, logLine);

        // Through BlueZ: both phones have bonded, so that BlueZ lets them reach the characteristic.
        static int connections = 0;
        test::PrivateDBusDaemon daemon;
        std::optional<QDBusConnection> peer;
        std::optional<QDBusConnection> backend;
        std::unique_ptr<test::FakeBluez> fake;
        std::shared_ptr<platform::BluezBluetoothRadio> bluezRadio;
        QString phonePath;
        QString strangerPath;
        QUuid phoneId = PhoneId;
        QUuid strangerId = StrangerId;
        const auto disconnect = qScopeGuard([&] {
            fake.reset();
            bluezRadio.reset();
            for (const auto& connection : { peer, backend }) {
                if (connection) {
                    QDBusConnection::disconnectFromBus(connection->name());
                }
            }
        });
        if (bluez) {
            if (const auto failure = daemon.start()) {
                QSKIP(qPrintable(*failure));
            }
            peer = QDBusConnection::connectToBus(daemon.address(), u"write-bluez%1"_qs.arg(++connections));
            backend = QDBusConnection::connectToBus(daemon.address(), u"write-backend%1"_qs.arg(connections));
            fake = std::make_unique<test::FakeBluez>(*peer);
            fake->addAdapter(true);
            test::FakeBluez::DeviceDescription device;
            device.paired = true;
            device.address = u"5E:11:22:33:44:55"_qs;
            phonePath = fake->addDevice(device);
            device.address = u"6F:11:22:33:44:66"_qs;
            strangerPath = fake->addDevice(device);
            QVERIFY(fake->start());
            bluezRadio = std::make_shared<platform::BluezBluetoothRadio>(*backend);
            QTRY_COMPARE(bluezRadio->state(), BluetoothRadio::State::poweredOn);
            phoneId = bluezRadio->identifierAt(phonePath);
            strangerId = bluezRadio->identifierAt(strangerPath);
        }

        Fixture f(true, phoneId);
        std::unique_ptr<SimulatedPhoneCentral> phone;
        std::unique_ptr<SimulatedPhoneCentral> stranger;
        if (bluez) {
            f.otherRadio = bluezRadio;
            f.start();
            QTRY_COMPARE(fake->applicationRegistrations(), 1);
            phone = std::make_unique<SimulatedPhoneCentral>(*fake, phonePath,
                QList<SimulatedPhoneCentral::Pairing> {
                    { f.desk->keyLockId(), AnnKey }, { f.den->keyLockId(), AnnKey } });
            stranger = std::make_unique<SimulatedPhoneCentral>(*fake, strangerPath);
        } else {
            f.started();
            phone = f.phone(PhoneId, { f.desk, f.den });
            stranger = f.phone(StrangerId, {});
        }
        phone->setAnswersSaltRequests(false);
        phone->setVerdict(SimulatedPhoneCentral::Verdict::silence);
        QVERIFY(phone->subscribe(u"Desk"_qs));
        QTRY_VERIFY(f.desk->central());
        f.desk->setState(AuthState(deskState));
        LogStore::shared().clear();

        SimulatedPhoneCentral& central = writer == u"phone" ? *phone : *stranger;
        const quint64 request = central.writeRaw(value);
        QTRY_VERIFY(central.result(request));
        QCOMPARE(*central.result(request), result);
        QCOMPARE(int(f.desk->state()), deskStateAfter);
        logLine.replace(u"{stranger}"_qs, strangerId.toString(QUuid::WithoutBraces).toUpper());
        logLine.replace(u"{phone}"_qs, phoneId.toString(QUuid::WithoutBraces).toUpper());
        QVERIFY2(test::logLines(u"KeyAuth").contains(logLine), qPrintable(test::logLines(u"KeyAuth").join(u'\n')));
        QCOMPARE(f.radio->unansweredRequests(), 0);
    }

    void aUserWithoutKeyIsRefused()
    {
        Fixture f;
        f.ann->setEncryptionKey(std::nullopt);
        f.started();
        const auto phone = f.phone(PhoneId, { f.desk });
        QVERIFY(phone->subscribe());
        QTRY_COMPARE(phone->central()->responses().size(), 1);
        QCOMPARE(phone->central()->responses().first().result, 0x0F);
        // The e-mail address stays out of the stored log.
        QVERIFY(
            test::logLines(u"KeyAuth").contains("No encryption key for user <private>: " + f.desk->keyLockId().id()));
        QVERIFY(phone->statuses(f.desk->keyLockId()).isEmpty());
    }

    void retryAndApprovalRequests()
    {
        Fixture f;
        f.started();
        const auto phone = f.phone(PhoneId, { f.desk, f.den });
        QVERIFY(phone->subscribe());
        QTRY_COMPARE(f.den->state(), AuthState::authenticated);
        phone->setAnswersSaltRequests(false);

        const quint64 retry = phone->write(CentralCommand(CentralCommand::RetryAuthentication { {} }));
        QTRY_VERIFY(phone->result(retry));
        QCOMPARE(*phone->result(retry), 0);
        QCOMPARE(f.desk->state(), AuthState::notAuthenticated);
        QCOMPARE(f.den->state(), AuthState::notAuthenticated);
        QCOMPARE(phone->central()->notifications().last().value, QByteArray::fromHex("01"));

        const AuthRequestPayload payload(u"req-1"_qs, f.desk->keyLockId(), u"https://shop.example"_qs, u"00ff"_qs);
        const quint64 approval = phone->write(CentralCommand(CentralCommand::AuthRequest { payload }));
        QTRY_COMPARE(f.otpRequests.size(), 1);
        QCOMPARE(f.otpRequests.first().requestID(), u"req-1"_qs);
        // The phone gets its answer a queued hop after the request reached its observers.
        QTRY_VERIFY(phone->result(approval));
        QCOMPARE(*phone->result(approval), 0);
        // The website stays out of the stored log.
        QVERIFY(test::logLines(u"KeyAuth").filter(u"shop.example"_qs).isEmpty());
    }

    void powerChanges()
    {
        Fixture f;
        f.started();
        const auto phone = f.phone(PhoneId, { f.desk, f.den });
        QVERIFY(phone->subscribe());
        QTRY_COMPARE(f.desk->state(), AuthState::authenticated);

        f.radio->simulateState(BluetoothRadio::State::poweredOff);
        QTRY_COMPARE(f.desk->state(), AuthState::notAuthenticated);
        QVERIFY(!f.desk->central());
        QVERIFY(!f.suite->value(platform::SettingKey<bool> { u"isBTEnabled", true }));

        // On again without a reset: nothing is published again, every lock's id goes to every subscriber.
        LogStore::shared().clear();
        f.radio->simulateState(BluetoothRadio::State::poweredOn);
        QTRY_VERIFY(test::logLines(u"KeyAuth")
                        .contains("Request salt for [" + f.desk->keyLockId().id() + ", " + f.den->keyLockId().id()
                            + ", " + f.office->keyLockId().id() + "]: nil"));
        QCOMPARE(f.manager->state(), KeyAuthPeripheralManager::State::serviceAdded);
        QVERIFY(test::logLines(u"KeyAuth").filter(u"service added"_qs).isEmpty());
        QTRY_COMPARE(f.radio->advertisements().size(), 1);

        // A reset loses the service: it is published anew at the next power-on, also right after it.
        f.radio->simulateState(BluetoothRadio::State::resetting);
        QVERIFY(f.radio->publishedServices().isEmpty());
        f.radio->simulateState(BluetoothRadio::State::poweredOn);
        QTRY_COMPARE(f.radio->publishedServices().size(), 1);
        QVERIFY(phone->subscribe());
        QTRY_COMPARE(f.desk->state(), AuthState::authenticated);
    }

    void aFailedPublicationIsRetriedEverLessOften()
    {
        Fixture f;
        f.radio->failNextAddService(platform::BluetoothError(platform::BluetoothError::Kind::failed, u"busy"_qs));
        auto& manager = f.start();
        QTRY_VERIFY(test::logLines(u"KeyAuth")
                        .contains(u"Failed to add service: 5A45C121-F1B5-4E8A-BB26-A7F6151D007A: <private>"_qs));
        QCOMPARE(manager.state(), KeyAuthPeripheralManager::State::initial);
        QCOMPARE(manager.publishRetryDelay(), 2s);

        f.radio->failNextAddService(platform::BluetoothError(platform::BluetoothError::Kind::failed, u"busy"_qs));
        f.clock.advance(999ms);
        QCOMPARE(test::logLines(u"KeyAuth").filter(u"Failed to add service"_qs).size(), 1);
        f.clock.advance(1ms);
        QTRY_COMPARE(test::logLines(u"KeyAuth").filter(u"Failed to add service"_qs).size(), 2);
        QCOMPARE(manager.publishRetryDelay(), 4s);

        f.clock.advance(2s);
        QTRY_COMPARE(f.radio->publishedServices().size(), 1);
        QCOMPARE(manager.state(), KeyAuthPeripheralManager::State::serviceAdded);
        QTRY_COMPARE(manager.publishRetryDelay(), 1s);

        for (int failure = 0; failure < 8; ++failure) {
            f.radio->simulateState(BluetoothRadio::State::resetting);
            QTRY_COMPARE(manager.state(), KeyAuthPeripheralManager::State::initial);
            f.radio->failNextAddService(platform::BluetoothError(platform::BluetoothError::Kind::failed, u"x"_qs));
            f.radio->simulateState(BluetoothRadio::State::poweredOn);
            QTRY_COMPARE(test::logLines(u"KeyAuth").filter(u"Failed to add service"_qs).size(), 3 + failure);
        }
        QCOMPARE(manager.publishRetryDelay(), 60s);
    }

    // The switch comes from the shared suite (moved there from the standard one by an older version's
    // value); setting the value it has does nothing.
    void theSwitchStartsFromTheSuite_data()
    {
        QTest::addColumn<QVariant>("shared");
        QTest::addColumn<QVariant>("legacy");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("legacyLeft");

        QTest::newRow("nothing stored") << QVariant() << QVariant() << false << false;
        QTest::newRow("shared off") << QVariant(true) << QVariant() << true << false;
        QTest::newRow("legacy off moves") << QVariant(false) << QVariant(true) << true << false;
        QTest::newRow("legacy on moves") << QVariant(true) << QVariant(false) << false << false;
        QTest::newRow("legacy of another type stays") << QVariant(true) << QVariant(u"yes"_qs) << true << true;
    }

    void theSwitchStartsFromTheSuite()
    {
        QFETCH(QVariant, shared);
        QFETCH(QVariant, legacy);
        QFETCH(bool, disabled);
        QFETCH(bool, legacyLeft);

        Fixture f;
        if (shared.isValid()) {
            f.suite->setRawValue(u"isAllKeyDisabled"_qs, shared);
        }
        if (legacy.isValid()) {
            f.standard->setRawValue(u"isAllKeyDisabled"_qs, legacy);
        }
        auto& manager = f.started();
        QCOMPARE(manager.isAllKeyDisabled(), disabled);
        QCOMPARE(f.flags->isAllKeyDisabled(), disabled);
        QCOMPARE(f.standard->contains(u"isAllKeyDisabled"_qs), legacyLeft);

        const int reloads = f.widgets->reloads().size();
        manager.setAllKeyDisabled(disabled);
        QVERIFY(test::settled(f.center));
        QVERIFY(f.posted.isEmpty());
        QCOMPARE(f.widgets->reloads().size(), reloads);
    }

    void changingTheSwitchAsksConnectedPhonesAgain()
    {
        Fixture f;
        auto& manager = f.started();

        // Nothing connected: written and announced, nothing sent.
        manager.setAllKeyDisabled(true);
        QVERIFY(f.flags->isAllKeyDisabled());
        QTRY_COMPARE(f.posted, QStringList { u"allKeysEnabled"_qs });
        QVERIFY(manager.isQuillmarGoDisabled());

        const auto phone = f.phone(PhoneId, { f.desk, f.den });
        QVERIFY(phone->subscribe());
        QTRY_COMPARE(f.den->state(), AuthState::authenticated);
        QVERIFY(!phone->statuses(f.desk->keyLockId()).last().isEnabled);

        manager.setAllKeyDisabled(false);
        QTRY_COMPARE(phone->statuses(f.den->keyLockId()).size(), 2);
        QCOMPARE(phone->receivedOf<PeripheralCommand::RequestSalt>().last().keyLockIds,
            (QList { f.desk->keyLockId(), f.den->keyLockId() }));
        QVERIFY(phone->statuses(f.desk->keyLockId()).last().isEnabled);
        QCOMPARE(f.posted.size(), 2);
        QVERIFY(!f.flags->isAllKeyDisabled());
    }

    // Away from every safe region every phone key reads as disabled, whatever the switch says; saved
    // regions that never reported prove nothing.
    void theGeofenceDisablesKeysOutsideSafeRegions_data()
    {
        QTest::addColumn<int>("reported");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("outside") << int(platform::RegionState::outside) << false;
        QTest::newRow("inside") << int(platform::RegionState::inside) << true;
        QTest::newRow("never reported") << -1 << true;
    }

    void theGeofenceDisablesKeysOutsideSafeRegions()
    {
        QFETCH(int, reported);
        QFETCH(bool, enabled);
        Fixture f;
        f.saveRegion(reported < 0 ? std::nullopt : std::optional(platform::RegionState(reported)));
        auto& manager = f.started();
        QCOMPARE(manager.isQuillmarGoDisabled(), !enabled);
        QVERIFY(!manager.isAllKeyDisabled());
        const auto phone = f.phone(PhoneId, { f.desk });
        QVERIFY(phone->subscribe());
        QTRY_COMPARE(phone->statuses(f.desk->keyLockId()).size(), 1);
        QCOMPARE(phone->statuses(f.desk->keyLockId()).first().isEnabled, enabled);
    }

    void aLockDetailAsksItsPhoneAgain()
    {
        Fixture f;
        auto& manager = f.started();
        manager.requestSalt(f.desk);
        const auto phone = f.phone(PhoneId, { f.desk, f.den });
        QVERIFY(phone->subscribe());
        QTRY_COMPARE(f.desk->state(), AuthState::authenticated);
        const int before = phone->receivedOf<PeripheralCommand::RequestSalt>().size();

        manager.requestSalt(f.desk);
        QTRY_COMPARE(phone->receivedOf<PeripheralCommand::RequestSalt>().size(), before + 1);
        QCOMPARE(phone->receivedOf<PeripheralCommand::RequestSalt>().last().keyLockIds, QList { f.desk->keyLockId() });
        // Without a central nothing is sent.
        manager.requestSalt(f.office);
        QVERIFY(test::drained(phone.get()));
        QCOMPARE(phone->receivedOf<PeripheralCommand::RequestSalt>().size(), before + 1);
    }

    // The lock leaves the store at once; its phone is still told, for a minute, that the key is off.
    void aDeletedLocksPhoneLearnsTheKeyIsOff()
    {
        Fixture f;
        auto& manager = f.started();
        const auto phone = f.phone(PhoneId, { f.desk });
        QVERIFY(phone->subscribe());
        QTRY_COMPARE(f.desk->state(), AuthState::authenticated);
        const KeyLockId id = f.desk->keyLockId();

        manager.deleteLock(f.desk);
        f.store->deleteLockable(*f.desk, *f.ann);
        f.store->deleteLockable(*f.den, *f.ann);
        QVERIFY(!f.desk->isEnabled());
        QTRY_COMPARE(phone->statuses(id).size(), 2);
        QVERIFY(!phone->statuses(id).last().isEnabled);
        QVERIFY(test::logLines(u"KeyAuth").contains(u"Deleting lock "_qs + id.id() + u" (<private>)"));

        f.clock.advance(60s);
        const quint64 late = phone->keyUpdateSalt(id);
        QTRY_VERIFY(phone->result(late));
        QCOMPARE(*phone->result(late), 0x05);
        QCOMPARE(phone->statuses(id).size(), 2);

        // Without a central only the log line.
        manager.deleteLock(f.office);
        QVERIFY(f.office->isEnabled());
    }

    void aLogoutKeepsNothingToAnswerWith()
    {
        Fixture f;
        auto& manager = f.started();
        const auto phone = f.phone(PhoneId, { f.desk });
        phone->setAnswersSaltRequests(false);
        QVERIFY(phone->subscribe());
        QTRY_VERIFY(f.desk->central());
        const KeyLockId id = f.desk->keyLockId();
        const QList<std::shared_ptr<Lock>> locks = f.ann->locks();
        for (const auto& lock : locks) {
            manager.deleteLock(lock);
            f.store->deleteLockable(*lock, *f.ann);
        }
        f.store->logout(*f.ann);
        const quint64 request = phone->keyUpdateSalt(id);
        QTRY_VERIFY(phone->result(request));
        QCOMPARE(*phone->result(request), 0x05);
        QVERIFY(phone->statuses(id).isEmpty());
    }

    void restoration_data()
    {
        QTest::addColumn<bool>("withService");
        QTest::addColumn<bool>("withCharacteristic");
        QTest::newRow("key service with its characteristic") << true << true;
        QTest::newRow("key service without characteristic") << true << false;
        QTest::newRow("another service") << false << false;
    }

    void restoration()
    {
        QFETCH(bool, withService);
        QFETCH(bool, withCharacteristic);
        Fixture f;
        platform::BluetoothGattService restored {
            withService ? GattServices::keyService().rawValue() : QUuid::createUuid(), true, {}
        };
        if (withCharacteristic) {
            restored.characteristics.append({ GattCharacteristics::keyCommand().rawValue(),
                platform::BluetoothGattCharacteristic::notify | platform::BluetoothGattCharacteristic::write, 0x03,
                std::nullopt });
        }
        platform::BluetoothPeripheralRestoration restoration;
        restoration.services = QList { restored };
        f.radio->setRestoration(u"QuillmarGoKeyAuthenticationRestore"_qs, restoration);
        auto& manager = f.start();
        QTRY_VERIFY(test::logLines(u"KeyAuth").contains(u"KeyAuthPeripheral will restore state: [services]"_qs));
        QTRY_VERIFY(test::logLines(u"KeyAuth").contains(u"KeyAuthPeripheralManager: Powered On"_qs));
        // A restored Key Service is not published again.
        QTRY_COMPARE(f.radio->publishedServices().size(), withService ? 1 : 2);
        QCOMPARE(manager.state(), KeyAuthPeripheralManager::State::serviceAdded);
        QCOMPARE(manager.keyCommandCharacteristic().permissions, withCharacteristic ? 0x03 : 0x0F);
        if (withCharacteristic) {
            const auto phone = f.phone(PhoneId, { f.desk });
            QVERIFY(phone->subscribe());
            QTRY_COMPARE(f.desk->state(), AuthState::authenticated);
        }
    }

    void theTwoActionsSetTheSwitch()
    {
        Fixture f;
        QCOMPARE(TurnOffQuillmarIntent::perform(*f.flags, nullptr), u"Okay, Quillmar is off"_qs);
        QCOMPARE(TurnOffQuillmarIntent::perform(*f.flags, nullptr), u"Okay, Quillmar is off"_qs);
        QVERIFY(f.flags->isAllKeyDisabled());
        auto& manager = f.started();
        QVERIFY(manager.isAllKeyDisabled());

        QStringList turnedOn;
        const ObservationToken observation = f.center.observe(KeyAuthNotifications::turnOnQuillmarAtLaunch.toString(),
            &f.context, [&turnedOn](const Notification& notification) { turnedOn.append(notification.name); });
        TurnOnQuillmarIntent::perform(*f.flags, &manager, f.center);
        QVERIFY(!manager.isAllKeyDisabled());
        QVERIFY(!f.flags->isAllKeyDisabled());
        QTRY_COMPARE(turnedOn.size(), 1);
        QTRY_COMPARE(f.posted, QStringList { u"allKeysEnabled"_qs });

        TurnOffQuillmarIntent::perform(*f.flags, &manager);
        QVERIFY(manager.isAllKeyDisabled());
    }

    // The same exchange through BlueZ: the phone switches notifications on, its first write makes it a
    // subscriber, and the ATT codes BlueZ cannot carry go out as 0x0E.
    void aPhoneKeyAuthenticatesThroughBluez()
    {
        test::PrivateDBusDaemon daemon;
        if (const auto failure = daemon.start()) {
            QSKIP(qPrintable(*failure));
        }
        QDBusConnection peer = QDBusConnection::connectToBus(daemon.address(), u"keyauth-bluez"_qs);
        QDBusConnection backend = QDBusConnection::connectToBus(daemon.address(), u"keyauth-backend"_qs);
        {
            test::FakeBluez fake(peer);
            fake.addAdapter(true);
            test::FakeBluez::DeviceDescription phoneDevice;
            phoneDevice.address = u"5E:11:22:33:44:55"_qs;
            phoneDevice.paired = true;
            const QString phone = fake.addDevice(phoneDevice);
            QVERIFY(fake.start());
            auto radio = std::make_shared<platform::BluezBluetoothRadio>(backend);
            QTRY_COMPARE(radio->state(), BluetoothRadio::State::poweredOn);

            Fixture f(false);
            const auto desk = makeLock(radio->identifierAt(phone), u"aaaaaaaa-0000-4000-8000-000000000001"_qs,
                u"AA:BB:CC:DD:EE:01"_qs, u"Desk"_qs);
            f.ann->addLock(desk);
            KeyAuthPeripheralManager manager(radio, f.store, nullptr, f.flags, f.standard, f.clock, f.center);
            QTRY_COMPARE(fake.applicationRegistrations(), 1);
            QTRY_VERIFY(!fake.advertisement().isEmpty());

            const QUuid command = GattCharacteristics::keyCommand().rawValue();
            const auto lastCommand
                = [&fake] { return BinaryDecoder::decode<PeripheralCommand>(fake.notifications().last().second); };
            fake.connectCentral(phone);
            fake.centralStartNotify(command);
            const int rename
                = fake.centralWrite(phone, command, encode(CentralCommand(CentralCommand::LockName { u"Desk"_qs })));
            QTRY_COMPARE(fake.notifications().size(), 1);
            QCOMPARE(lastCommand().as<PeripheralCommand::RequestSalt>()->keyLockIds, QList { desk->keyLockId() });
            QTRY_VERIFY(fake.centralAnswer(rename));
            QCOMPARE(fake.centralAnswer(rename)->att, 0);

            const Salt salt = makeSalt();
            const int update = fake.centralWrite(phone, command,
                encode(CentralCommand(CentralCommand::KeyUpdateSalt {
                    *AnnKey.encrypt(salt, EncryptionKey::Padding::None), desk->keyLockId() })));
            QTRY_COMPARE(fake.notifications().size(), 2);
            const auto notified = lastCommand();
            const auto* status = notified.as<PeripheralCommand::NotifyKeyStatus>();
            QVERIFY(status);
            const auto opened = KeyStatusData::fromEncrypted(status->data, AnnKey);
            QVERIFY(opened && opened->isEnabled && opened->salt == salt);
            const int verdict = fake.centralWrite(
                phone, command, encode(CentralCommand(CentralCommand::VerifyStatus { true, desk->keyLockId() })));
            QTRY_COMPARE(desk->state(), AuthState::authenticated);
            QTRY_VERIFY(fake.centralAnswer(update) && fake.centralAnswer(verdict));
            QCOMPARE(fake.centralAnswer(verdict)->att, 0);

            // A failed verdict is answered 0x0F by the manager; BlueZ carries it as 0x0E.
            const int failed = fake.centralWrite(
                phone, command, encode(CentralCommand(CentralCommand::VerifyStatus { false, desk->keyLockId() })));
            QTRY_VERIFY(fake.centralAnswer(failed));
            QCOMPARE(fake.centralAnswer(failed)->att, 0x0E);
            QCOMPARE(desk->state(), AuthState::failure);

            fake.dropConnection(phone);
            QTRY_COMPARE(desk->state(), AuthState::notAuthenticated);

            // The simulated phone plays the same exchange on its own when it connects again.
            SimulatedPhoneCentral simulated(fake, phone, { { desk->keyLockId(), AnnKey } });
            QVERIFY(simulated.subscribe(u"Desk"_qs));
            QTRY_COMPARE(desk->state(), AuthState::authenticated);
            QVERIFY(simulated.statuses(desk->keyLockId()).last().isEnabled);
            QCOMPARE(simulated.rejectedStatuses(), 0);

            // Power off and on keeps the application registered and advertises again; BlueZ leaving
            // the bus loses it, and it is registered anew when BlueZ is back.
            fake.setPowered(false);
            QTRY_COMPARE(desk->state(), AuthState::notAuthenticated);
            QTRY_VERIFY(fake.advertisement().isEmpty());
            fake.setPowered(true);
            QTRY_VERIFY(!fake.advertisement().isEmpty());
            QCOMPARE(fake.applicationRegistrations(), 1);
            fake.release();
            QTRY_COMPARE(manager.state(), KeyAuthPeripheralManager::State::initial);
            QVERIFY(fake.start());
            QTRY_COMPARE(fake.applicationRegistrations(), 2);
            QTRY_VERIFY(!fake.advertisement().isEmpty());
        }
        QDBusConnection::disconnectFromBus(peer.name());
        QDBusConnection::disconnectFromBus(backend.name());
    }

    void withoutLocksNothingIsAdvertised()
    {
        Fixture f(false);
        f.started();
        // The published service is reported to the manager, which then decides on advertising.
        QVERIFY(test::drained(f.manager.get(), 3));
        QVERIFY(f.radio->advertisements().isEmpty());
        f.ann->addLock(f.desk);
        f.store->saveUsers();
        f.store->updateState(AuthState::notAuthenticated, f.desk->keyLockId());
        QTRY_COMPARE(f.radio->advertisements().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestKeyAuthPeripheralManager)
#include "TestKeyAuthPeripheralManager.moc"
