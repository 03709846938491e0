#include <QSignalSpy>
#include <QTest>

#include "app/KeyAuth/BluetoothAuthStateChecker.h"
#include "app/KeyAuth/KeyAuthError.h"
#include "app/KeyAuth/KeyCommandChannel.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/Lock.h"
#include "platform/Bluetooth/BluetoothCentralManager.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

using namespace quillmar;

Q_DECLARE_METATYPE(KeyAuthError)
Q_DECLARE_METATYPE(std::optional<KeyAuthError>)

namespace {

const QUuid KeyService = GattServices::keyService().rawValue();
const QUuid KeyCommand = GattCharacteristics::keyCommand().rawValue();
const QUuid Other = QUuid(u"00000000-0000-0000-0000-0000000000AB"_qs);

struct DiscoveryWaiter : platform::BluetoothPeripheralDelegate {
    int answers = 0;
    void peripheralDidDiscoverServices(
        platform::BluetoothPeripheral&, const std::optional<platform::BluetoothError>&) override
    {
        ++answers;
    }
    void peripheralDidDiscoverCharacteristics(
        platform::BluetoothPeripheral&, const QUuid&, const std::optional<platform::BluetoothError>&) override
    {
        ++answers;
    }
    void peripheralDidWriteValue(platform::BluetoothPeripheral&, const QUuid&, const QUuid&,
        const std::optional<platform::BluetoothError>&) override
    {
    }
    void peripheralDidUpdateValue(platform::BluetoothPeripheral&, const QUuid&, const QUuid&,
        const std::optional<QByteArray>&, const std::optional<platform::BluetoothError>&) override
    {
    }
};

} // namespace

// What the phone-key managers share: the outcome codes of a key-command write, where key commands
// travel, and whether the screens must warn that Bluetooth is refused.
class TestKeyAuthShared : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writeOutcomesTravelAsAttCodes_data()
    {
        QTest::addColumn<KeyAuthError>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<std::optional<KeyAuthError>>("readBack");
        QTest::newRow("success") << KeyAuthError::success << u"Success"_qs << 0 << std::optional(KeyAuthError::success);
        QTest::newRow("lock not found") << KeyAuthError::lockNotFound << u"Lock Not Found"_qs << 5
                                        << std::optional(KeyAuthError::lockNotFound);
        QTest::newRow("insufficient encryption")
            << KeyAuthError::insufficientEncryption << u"Insufficient Encryption"_qs << 15
            << std::optional(KeyAuthError::insufficientEncryption);
        // Phones answer 17 for their own reasons: it must not read as our wrong state.
        QTest::newRow("wrong state, one way")
            << KeyAuthError::wrongState << u"Wrong State"_qs << 17 << std::optional<KeyAuthError>();
        QTest::newRow("unlikely error") << KeyAuthError::unlikelyError << u"Unlikely Error"_qs << 14
                                        << std::optional(KeyAuthError::unlikelyError);
        QTest::newRow("not supported") << KeyAuthError::notSupported << u"Not Supported"_qs << 6
                                       << std::optional(KeyAuthError::notSupported);
    }

    void writeOutcomesTravelAsAttCodes()
    {
        QFETCH(KeyAuthError, error);
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(std::optional<KeyAuthError>, readBack);
        QCOMPARE(enumText(error), text);
        QCOMPARE(attErrorCode(error), code);
        QCOMPARE(keyAuthErrorFromAttCode(code), readBack);
    }

    void codesWithoutAnOutcomeReadAsNone()
    {
        for (const int code : { 1, 2, 3, 8, 0x0C, 0x80, -1 }) {
            QCOMPARE(keyAuthErrorFromAttCode(code), std::nullopt);
        }
    }

    // The lookup reads only what was discovered: a connected phone whose services or characteristics
    // are not discovered yet has no key-command characteristic, however its table looks.
    void theKeyCommandIsFoundOnlyAmongDiscoveredCharacteristics_data()
    {
        QTest::addColumn<bool>("discoverServices");
        QTest::addColumn<bool>("discoverCharacteristics");
        QTest::addColumn<bool>("withKeyCommand");
        QTest::addColumn<bool>("found");
        QTest::newRow("nothing discovered") << false << false << true << false;
        QTest::newRow("services only") << true << false << true << false;
        QTest::newRow("key service without the characteristic") << true << true << false << false;
        QTest::newRow("discovered") << true << true << true << true;
    }

    void theKeyCommandIsFoundOnlyAmongDiscoveredCharacteristics()
    {
        QFETCH(bool, discoverServices);
        QFETCH(bool, discoverCharacteristics);
        QFETCH(bool, withKeyCommand);
        QFETCH(bool, found);
        platform::MemoryBluetoothPeripheral phone;
        platform::MemoryBluetoothPeripheral::GattTable table;
        table[Other][KeyCommand] = {};
        table[KeyService][withKeyCommand ? KeyCommand : Other] = {};
        phone.setGattTable(table);
        phone.setState(platform::BluetoothPeripheral::LinkState::connected);
        DiscoveryWaiter waiter;
        phone.setDelegate(&waiter);
        if (discoverServices) {
            phone.discoverServices({});
            QTRY_COMPARE(waiter.answers, 1);
        }
        if (discoverCharacteristics) {
            phone.discoverCharacteristics({}, KeyService);
            phone.discoverCharacteristics({}, Other);
            QTRY_COMPARE(waiter.answers, 3);
        }
        const std::optional<CharacteristicId> characteristic = keyCommandCharacteristic(phone);
        QCOMPARE(bool(characteristic), found);
        if (found) {
            QCOMPARE(*characteristic, GattCharacteristics::keyCommand());
        }
    }

    void aScanByServiceIdsKeepsTheirOrder()
    {
        platform::MemoryBluetoothRadio radio;
        struct : platform::BluetoothCentralManagerDelegate {
            void centralManagerDidUpdateState(platform::BluetoothRadio::State) override { }
            void centralManagerDidDiscover(const std::shared_ptr<platform::BluetoothPeripheral>&,
                const platform::BluetoothAdvertisement& advertisement, int) override
            {
                seen.append(advertisement.serviceUuids);
            }
            QList<QUuid> seen;
        } delegate;
        const auto manager = radio.makeCentralManager(delegate);
        scanForPeripherals(*manager, { GattServices::quillmarGo(), GattServices::quillmarGoAdditional() });
        QVERIFY(manager->isScanning());
        const auto phone = radio.peripheral(QUuid::createUuid());
        radio.advertise(phone, { {}, {}, {}, { GattServices::quillmarGoAdditional().rawValue() }, {} }, -50);
        radio.advertise(phone, { {}, {}, {}, { GattServices::fobService().rawValue() }, {} }, -50);
        QTRY_COMPARE(delegate.seen, QList<QUuid> { GattServices::quillmarGoAdditional().rawValue() });
    }

    // The alert is for users whose keys or locks cannot work: nobody else is told about a refusal,
    // and the flags never go down by themselves.
    void theCheckerRaisesBothFlagsOnlyWhenARefusalStopsAKey_data()
    {
        QTest::addColumn<QString>("owns");
        QTest::addColumn<bool>("denied");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("nothing owned, denied") << u""_qs << true << true;
        QTest::newRow("key, allowed") << u"key"_qs << false << true;
        QTest::newRow("key, denied") << u"key"_qs << true << false;
        QTest::newRow("lock, denied") << u"lock"_qs << true << false;
    }

    void theCheckerRaisesBothFlagsOnlyWhenARefusalStopsAKey()
    {
        QFETCH(QString, owns);
        QFETCH(bool, denied);
        QFETCH(bool, allowed);
        UserStore store(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        auto user = User::make(u"ada@example.com"_qs, u"Ada"_qs, UserId(LowercaseUUID(QUuid::createUuid())), {});
        const SerialNumber serial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
        if (owns == u"key") {
            user->setKeys(
                { std::make_shared<Fob>(u"Desk"_qs, user->id(), serial, EncryptionKey(AESKey(QByteArray(16, '\x01'))),
                    0.0, FirmwareVersion(731), std::nullopt, nullptr, KeyEnvironment {}) });
        } else if (owns == u"lock") {
            user->setLocks({ std::make_shared<Lock>(CentralId(LowercaseUUID(QUuid::createUuid())),
                LockId(LowercaseUUID(QUuid::createUuid())), u"Phone"_qs, serial) });
        }
        store.addUser(user);
        auto radio = std::make_shared<platform::MemoryBluetoothRadio>();
        if (denied) {
            radio->setAuthorization(platform::BluetoothRadio::Authorization::denied);
        }
        int radioAsked = 0;
        BluetoothAuthStateChecker checker(store, [&] {
            ++radioAsked;
            return radio;
        });
        QSignalSpy alert(&checker, &BluetoothAuthStateChecker::showBluetoothStateAlertChanged);
        QCOMPARE(checker.checkAuthorization(), allowed);
        QCOMPARE(checker.showBluetoothStateAlert(), !allowed);
        QCOMPARE(checker.isBluetoothDisabled(), !allowed);
        QCOMPARE(alert.size(), allowed ? 0 : 1);
        // Without keys the adapter is not even asked.
        QCOMPARE(radioAsked, owns.isEmpty() ? 0 : 1);

        radio->setAuthorization(platform::BluetoothRadio::Authorization::allowedAlways);
        QVERIFY(checker.checkAuthorization());
        QCOMPARE(checker.showBluetoothStateAlert(), !allowed);
        QCOMPARE(checker.isBluetoothDisabled(), !allowed);
    }
};

QTEST_GUILESS_MAIN(TestKeyAuthShared)
#include "TestKeyAuthShared.moc"
