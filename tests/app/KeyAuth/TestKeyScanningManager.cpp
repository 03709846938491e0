#include <QSignalSpy>
#include <QTest>

#include "app/KeyAuth/KeyScanningManager.h"
#include "app/KeyAuth/DiscoveredDevice.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SimulatedFob.h"
#include "tests/support/SimulatedPhoneKey.h"
#include "tests/support/QueueDrained.h"

using namespace quillmar;
using platform::BluetoothPeripheral;
using quillmar::test::ManualClock;
using quillmar::test::SimulatedFob;
using quillmar::test::SimulatedPhoneKey;

Q_DECLARE_METATYPE(SimulatedPhoneKey::TextIn)
Q_DECLARE_METATYPE(SimulatedPhoneKey::ServiceIn)

namespace {

const SerialNumber FobSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const EncryptionKey FobKey(AESKey(QByteArray(16, '\x07')));

struct Listing {
    QStringList names;
    QList<std::shared_ptr<DiscoveredDevice>> reported;
};

} // namespace

// Which advertisements become keys to pair, when the list hears of a device again, and how a phone
// that hides its pairing service is asked for it.
class TestKeyScanningManager : public QObject {
    Q_OBJECT

    std::unique_ptr<platform::MemoryBluetoothRadio> m_radio;
    std::unique_ptr<ManualClock> m_clock;
    Listing m_listing;

    std::unique_ptr<KeyScanningManager> makeScanner(bool isQuillmarGo)
    {
        auto scanner = std::make_unique<KeyScanningManager>(
            *m_radio, isQuillmarGo,
            [this](const std::shared_ptr<DiscoveredDevice>& device) {
                m_listing.names.append(device->name());
                m_listing.reported.append(device);
            },
            *m_clock);
        // Scanning starts with each manager's first state report, from the event loop.
        const int managers = isQuillmarGo ? 2 : 1;
        if (!QTest::qWaitFor([&] { return m_radio->scanningManagers() == managers; })) {
            qWarning("The scanner did not start its scans");
        }
        return scanner;
    }

    std::shared_ptr<platform::MemoryBluetoothPeripheral> phonePeripheral(std::optional<QString> name = std::nullopt)
    {
        const auto peripheral = m_radio->peripheral(QUuid::createUuid());
        peripheral->setName(std::move(name));
        return peripheral;
    }

private Q_SLOTS:
    void init()
    {
        m_radio = std::make_unique<platform::MemoryBluetoothRadio>();
        m_clock = std::make_unique<ManualClock>();
        m_listing = {};
    }

    void advertisementsAreListedOrDropped_data()
    {
        QTest::addColumn<bool>("isQuillmarGo");
        QTest::addColumn<bool>("isFob");
        QTest::addColumn<KeyMode>("fobMode");
        QTest::addColumn<QString>("phoneName");
        QTest::addColumn<QString>("pairingText");
        QTest::addColumn<SimulatedPhoneKey::TextIn>("textIn");
        QTest::addColumn<SimulatedPhoneKey::ServiceIn>("serviceIn");
        QTest::addColumn<bool>("otherService");
        QTest::addColumn<QString>("listedAs");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("deviceType");

        using T = SimulatedPhoneKey::TextIn;
        using S = SimulatedPhoneKey::ServiceIn;
        const QString none;
        QTest::newRow("fob, first time") << false << true << KeyMode::firstTimePair << none << none << T::localName
                                         << S::nowhere << false << u"Quillmar 4E5F"_qs << 0 << -1;
        QTest::newRow("fob, additional") << true << true << KeyMode::additionalPair << none << none << T::localName
                                         << S::nowhere << false << u"Quillmar 4E5F"_qs << 1 << -1;
        QTest::newRow("fob unlocking") << false << true << KeyMode::unlocking << none << none << T::localName
                                       << S::nowhere << false << none << 0 << -1;
        QTest::newRow("fob unpaired") << false << true << KeyMode::unpaired << none << none << T::localName
                                      << S::nowhere << false << none << 0 << -1;
        QTest::newRow("phones not sought") << false << false << KeyMode::unknown << u"Ada"_qs << none << T::localName
                                           << S::serviceUuids << false << none << 0 << -1;
        // The advertised local name is the phone's name, pairing text and all.
        QTest::newRow("phone named by its text") << true << false << KeyMode::unknown << none << none << T::localName
                                                 << S::serviceUuids << false << u"QMG04E5F1"_qs << 0 << 1;
        QTest::newRow("nameless phone") << true << false << KeyMode::unknown << none << none << T::manufacturerData
                                        << S::serviceUuids << false << u"iPhone"_qs << 0 << 1;
        QTest::newRow("text in manufacturer data")
            << true << false << KeyMode::unknown << u"Ada"_qs << u"QMG14E5F2"_qs << T::manufacturerData
            << S::serviceUuids << false << u"Ada"_qs << 1 << 2;
        QTest::newRow("text anywhere, any case")
            << true << false << KeyMode::unknown << none << u"Ada's qmg04e5f0 phone"_qs << T::localName
            << S::serviceUuids << false << u"Ada's qmg04e5f0 phone"_qs << 0 << 0;
        QTest::newRow("device type out of range")
            << true << false << KeyMode::unknown << none << u"QMG04E5F7"_qs << T::localName << S::serviceUuids << false
            << u"QMG04E5F7"_qs << 0 << -1;
        QTest::newRow("no device type") << true << false << KeyMode::unknown << none << u"QMG04E5F"_qs << T::localName
                                        << S::serviceUuids << false << u"QMG04E5F"_qs << 0 << -1;
        QTest::newRow("unknown mode digit") << true << false << KeyMode::unknown << u"Ada"_qs << u"QMG24E5F1"_qs
                                            << T::localName << S::serviceUuids << false << none << 0 << -1;
        QTest::newRow("no pairing text") << true << false << KeyMode::unknown << u"Ada"_qs << u"Ada's phone"_qs
                                         << T::localName << S::serviceUuids << false << none << 0 << -1;
        QTest::newRow("manufacturer data too short")
            << true << false << KeyMode::unknown << u"Ada"_qs << u"QMG0"_qs << T::manufacturerData << S::serviceUuids
            << false << none << 0 << -1;
        // A phone's service list counts alone: its overflow area is only read when the list is empty.
        QTest::newRow("other services, pairing one in overflow")
            << true << false << KeyMode::unknown << u"Ada"_qs << none << T::localName << S::overflow << true << none
            << 0 << -1;
    }

    void advertisementsAreListedOrDropped()
    {
        QFETCH(bool, isQuillmarGo);
        QFETCH(bool, isFob);
        QFETCH(KeyMode, fobMode);
        QFETCH(QString, phoneName);
        QFETCH(QString, pairingText);
        QFETCH(SimulatedPhoneKey::TextIn, textIn);
        QFETCH(SimulatedPhoneKey::ServiceIn, serviceIn);
        QFETCH(bool, otherService);
        QFETCH(QString, listedAs);
        QFETCH(int, mode);
        QFETCH(int, deviceType);

        const auto scanner = makeScanner(isQuillmarGo);
        const auto peripheral = phonePeripheral(phoneName.isNull() ? std::nullopt : std::optional(phoneName));
        if (isFob) {
            SimulatedFob fob(FobSerial, FobKey, 731, fobMode);
            m_radio->advertise(peripheral, fob.report(), -50);
        } else {
            SimulatedPhoneKey phone;
            phone.setTextIn(textIn);
            phone.setServiceIn(serviceIn);
            if (!pairingText.isNull()) {
                phone.setPairingText(pairingText);
            }
            if (otherService) {
                phone.setOtherServices({ GattServices::deviceInfo().rawValue() });
            }
            m_radio->advertise(peripheral, phone.report(), -50);
        }
        // The advertisements and what the scanner starts from them have gone through the radio.
        QVERIFY(test::drained(this, 4));

        if (listedAs.isNull()) {
            QVERIFY(m_listing.reported.isEmpty());
            QVERIFY(scanner->discoveredDevices().isEmpty());
            QCOMPARE(m_radio->connectionAttempts(), 0);
            return;
        }
        QCOMPARE(m_listing.names, QStringList { listedAs });
        const std::shared_ptr<DiscoveredDevice>& device = m_listing.reported.constFirst();
        QCOMPARE(device->peripheral(), peripheral);
        QCOMPARE(rawValue(device->pairingMode()), mode);
        QCOMPARE(device->deviceType() ? int(*device->deviceType()) : -1, deviceType);
        QCOMPARE(device->rssi(), -50);
        QCOMPARE(bool(device->manufacturerData()), isFob);
        QVERIFY(!device->quillmarGoService());
        QVERIFY(scanner->discoveredPeripherals().contains(device->id()));
    }

    // Only a change of name or mode reports a device again; its signal history goes with it.
    void aRepeatedAdvertisementUpdatesOnlyWhatChanged()
    {
        const auto scanner = makeScanner(true);
        SimulatedFob fob(FobSerial, FobKey, 731, KeyMode::firstTimePair);
        const auto fobPeripheral = phonePeripheral();
        m_radio->advertise(fobPeripheral, fob.report(), -60);
        m_radio->advertise(fobPeripheral, fob.report(), -55);
        QCOMPARE(m_listing.reported.size(), 1);
        QCOMPARE(scanner->discoveredDevices().constFirst()->rssi(), -55);

        SimulatedPhoneKey phone(PairingMode::firstTime);
        const auto phonePeripheralHandle = phonePeripheral(u"Ada"_qs);
        m_radio->advertise(phonePeripheralHandle, phone.report(), -70);
        const auto first = scanner->discoveredDevices().constLast();
        phone.setMode(PairingMode::additional);
        m_radio->advertise(phonePeripheralHandle, phone.report(), -65);
        QCOMPARE(m_listing.reported.size(), 3);
        const auto additional = m_listing.reported.constLast();
        QVERIFY(additional != first);
        QCOMPARE(additional->pairingMode(), PairingMode::additional);
        QCOMPARE(additional->rssiStats(), first->rssiStats());
        QCOMPARE(scanner->discoveredDevices().size(), 2);
        QCOMPARE(scanner->discoveredDevices().constLast(), additional);

        // Back in first-time mode: ignored, but the signal still counts.
        phone.setMode(PairingMode::firstTime);
        m_radio->advertise(phonePeripheralHandle, phone.report(), -62);
        QCOMPARE(m_listing.reported.size(), 3);
        QCOMPARE(scanner->discoveredDevices().constLast(), additional);
        QCOMPARE(additional->rssi(), -62);
    }

    // A phone that hides its pairing service is connected and asked which one it offers; the list
    // hears of it only then, also when the answer is additional pairing.
    void aPhoneWithItsServiceInTheOverflowAreaIsAskedForIt_data()
    {
        QTest::addColumn<PairingMode>("mode");
        QTest::newRow("first time") << PairingMode::firstTime;
        QTest::newRow("additional") << PairingMode::additional;
    }

    void aPhoneWithItsServiceInTheOverflowAreaIsAskedForIt()
    {
        QFETCH(PairingMode, mode);
        const auto scanner = makeScanner(true);
        SimulatedPhoneKey phone(mode);
        phone.setServiceIn(SimulatedPhoneKey::ServiceIn::overflow);
        // The text says first time; the service it offers decides.
        phone.setPairingText(u"QMG04E5F1"_qs);
        const auto peripheral = phonePeripheral(u"Ada"_qs);
        peripheral->setGattTable(phone.gattTable());
        m_radio->advertise(peripheral, phone.report(), -50);
        QVERIFY(m_listing.reported.isEmpty());
        QCOMPARE(scanner->discoveredDevices().size(), 1);

        QTRY_COMPARE(m_listing.reported.size(), 1);
        const auto device = m_listing.reported.constFirst();
        QCOMPARE(device, scanner->discoveredDevices().constFirst());
        QCOMPARE(device->quillmarGoService(), std::optional(ServiceId(phone.pairingService())));
        QCOMPARE(device->pairingMode(), mode);
        QCOMPARE(peripheral->state(), BluetoothPeripheral::LinkState::connected);

        // Asked once: further advertisements of a phone whose service is known connect nothing.
        m_radio->advertise(peripheral, phone.report(), -50);
        QVERIFY(test::drained(this, 4));
        QCOMPARE(m_radio->connectionAttempts(), 1);

        scanner->stop();
        QCOMPARE(peripheral->state(), BluetoothPeripheral::LinkState::disconnected);
        QCOMPARE(m_radio->scanningManagers(), 0);
    }

    void aPhoneThatCannotBeConnectedStaysUnreported()
    {
        const auto scanner = makeScanner(true);
        SimulatedPhoneKey phone;
        phone.setServiceIn(SimulatedPhoneKey::ServiceIn::overflow);
        const auto peripheral = phonePeripheral(u"Ada"_qs);
        peripheral->setConnectionError(
            platform::BluetoothError(platform::BluetoothError::Kind::failed, u"Page timeout"_qs));
        m_radio->advertise(peripheral, phone.report(), -50);
        QTRY_COMPARE(peripheral->state(), BluetoothPeripheral::LinkState::disconnected);
        QVERIFY(test::drained(this, 4));
        QVERIFY(m_listing.reported.isEmpty());
        QCOMPARE(scanner->discoveredDevices().size(), 1);
    }

    // The radio going off ends the scans; each manager scans again once it is back on.
    void scanningFollowsThePower()
    {
        const auto scanner = makeScanner(true);
        m_radio->simulateState(platform::BluetoothRadio::State::poweredOff);
        QTRY_COMPARE(m_radio->scanningManagers(), 0);
        m_radio->simulateState(platform::BluetoothRadio::State::poweredOn);
        QTRY_COMPARE(m_radio->scanningManagers(), 2);
        scanner->stop();
        QCOMPARE(m_radio->scanningManagers(), 0);
    }
};

QTEST_GUILESS_MAIN(TestKeyScanningManager)
#include "TestKeyScanningManager.moc"
