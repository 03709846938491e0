#include <QTest>

#include "core/KeyDevices/FobCommands.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "core/KeyDevices/ManufacturerData.h"

using namespace quillmar;

Q_DECLARE_METATYPE(std::optional<ReadingCharacteristic>)
Q_DECLARE_METATYPE(std::optional<WritingCharacteristic>)
Q_DECLARE_METATYPE(std::optional<PairingMode>)

// How the Bluetooth logs name services and characteristics, and how a fob's characteristics, commands
// and pairing advertisements are told apart.
class TestGattIdentifiers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void logsNameKnownIdentifiersAndShowOthersAsUuids_data()
    {
        QTest::addColumn<bool>("isService");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("name");
        QTest::newRow("device info") << true << u"180A"_qs << u"Device Info"_qs;
        QTest::newRow("phone key") << true << u"2FD86048-C450-4AB0-9ECC-2DEF99251B00"_qs
                                   << u"QuillmarGo Device Info"_qs;
        QTest::newRow("phone key, additional")
            << true << u"07E93C04-F094-461B-AE3B-05B03F328E68"_qs << u"QuillmarGo Device Info (Additional)"_qs;
        QTest::newRow("fob") << true << u"CD2438C3-E708-4540-9930-8FE78D1D0000"_qs << u"Fob Service"_qs;
        QTest::newRow("key service") << true << u"5A45C121-F1B5-4E8A-BB26-A7F6151D007A"_qs << u"Key Service"_qs;
        QTest::newRow("key authentication has no name")
            << true << u"6E6712C1-25FB-4A0A-93F5-02432A2DA1BC"_qs << u"6E6712C1-25FB-4A0A-93F5-02432A2DA1BC"_qs;
        QTest::newRow("a characteristic's uuid is no service")
            << true << u"A8A961A2-D4A5-4E7A-A1D9-FC6C8308C6E0"_qs << u"A8A961A2-D4A5-4E7A-A1D9-FC6C8308C6E0"_qs;
        QTest::newRow("serial number") << false << u"2A25"_qs << u"Serial Number"_qs;
        QTest::newRow("quillmar") << false << u"CD2438C3-E708-4540-9930-8FE78D1D000A"_qs << u"Quillmar"_qs;
        QTest::newRow("control point") << false << u"CD2438C3-E708-4540-9930-8FE78D1D000B"_qs << u"Control Point"_qs;
        QTest::newRow("status") << false << u"CD2438C3-E708-4540-9930-8FE78D1D000C"_qs << u"Status"_qs;
        QTest::newRow("key command") << false << u"A8A961A2-D4A5-4E7A-A1D9-FC6C8308C6E0"_qs << u"Key Command"_qs;
        QTest::newRow("a service's uuid is no characteristic")
            << false << u"180A"_qs << u"0000180A-0000-1000-8000-00805F9B34FB"_qs;
    }

    void logsNameKnownIdentifiersAndShowOthersAsUuids()
    {
        QFETCH(bool, isService);
        QFETCH(QString, uuid);
        QFETCH(QString, name);
        const QUuid id = bluetoothUuid(uuid);
        QCOMPARE(isService ? displayName(ServiceId(id)) : displayName(CharacteristicId(id)), name);
        if (isService) {
            QCOMPARE(
                serviceDisplayNames({ id, GattServices::fobService().rawValue() }), u'[' + name + u", Fob Service]");
        } else {
            QCOMPARE(characteristicDisplayNames({ id }), u'[' + name + u']');
        }
    }

    void controlPointCommandsAreOneByte()
    {
        QCOMPARE(enumFromRawValue<ControlPoint>(6), ControlPoint::dateUpdate);
        QCOMPARE(enumFromRawValue<ControlPoint>(7), std::nullopt);
        QCOMPARE(enumFromRawValue<ControlPoint>(-1), std::nullopt);
        QCOMPARE(controlPointData(ControlPoint::dateUpdate), QByteArray(1, '\x06'));
        QCOMPARE(controlPointData(ControlPoint::readFob), QByteArray(1, '\x00'));
        QCOMPARE(enumText(ControlPoint::verifyLockKey), u"Verify Lock Key"_qs);
    }

    void fobCharacteristicsClassifyAsReadAndWritten_data()
    {
        QTest::addColumn<CharacteristicId>("characteristic");
        QTest::addColumn<std::optional<ReadingCharacteristic>>("reading");
        QTest::addColumn<std::optional<WritingCharacteristic>>("writing");
        QTest::newRow("serial number") << GattCharacteristics::serialNumber()
                                       << std::optional(ReadingCharacteristic::serialNumber)
                                       << std::optional<WritingCharacteristic>();
        QTest::newRow("quillmar") << GattCharacteristics::quillmar() << std::optional(ReadingCharacteristic::quillmar)
                                  << std::optional(WritingCharacteristic::quillmar);
        QTest::newRow("status") << GattCharacteristics::status() << std::optional(ReadingCharacteristic::status)
                                << std::optional<WritingCharacteristic>();
        QTest::newRow("control point") << GattCharacteristics::controlPoint() << std::optional<ReadingCharacteristic>()
                                       << std::optional(WritingCharacteristic::controlPoint);
        QTest::newRow("key command") << GattCharacteristics::keyCommand() << std::optional<ReadingCharacteristic>()
                                     << std::optional<WritingCharacteristic>();
    }

    void fobCharacteristicsClassifyAsReadAndWritten()
    {
        QFETCH(CharacteristicId, characteristic);
        QFETCH(std::optional<ReadingCharacteristic>, reading);
        QFETCH(std::optional<WritingCharacteristic>, writing);
        QCOMPARE(readingCharacteristic(characteristic), reading);
        QCOMPARE(writingCharacteristic(characteristic), writing);
    }

    void onlyPairingAdvertisementsGiveAPairingMode_data()
    {
        QTest::addColumn<KeyMode>("mode");
        QTest::addColumn<std::optional<PairingMode>>("pairing");
        QTest::newRow("first time") << KeyMode::firstTimePair << std::optional(PairingMode::firstTime);
        QTest::newRow("additional") << KeyMode::additionalPair << std::optional(PairingMode::additional);
        QTest::newRow("unlocking") << KeyMode::unlocking << std::optional<PairingMode>();
        QTest::newRow("unpaired") << KeyMode::unpaired << std::optional<PairingMode>();
        QTest::newRow("unknown byte") << KeyMode::unknown << std::optional<PairingMode>();
    }

    void onlyPairingAdvertisementsGiveAPairingMode()
    {
        QFETCH(KeyMode, mode);
        QFETCH(std::optional<PairingMode>, pairing);
        ManufacturerData advertisement = ManufacturerData::testFobData();
        advertisement.mode = mode;
        QCOMPARE(pairingMode(advertisement), pairing);
    }
};

QTEST_GUILESS_MAIN(TestGattIdentifiers)
#include "TestGattIdentifiers.moc"
