#include <QScopeGuard>
#include <QTest>

#include <ctime>

#include "base/LogStore.h"
#include "core/KeyDevices/DTU.h"
#include "core/KeyDevices/ManufacturerData.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace std::chrono_literals;
using quillmar::test::logLines;

namespace {

const EncryptionKey AdvertisedFobKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
const EncryptionKey AdvertisedOtherKey(AESKey(QByteArray::fromHex("f0e0d0c0b0a090807060504030201000")));

// A fob's block: its clock (31 Dec 2024 23:59:59), a battery byte and its serial 0A:1B:2C:3D:4E:5F.
QByteArray plainBlock(quint8 battery = 0xE4)
{
    QByteArray block = QByteArray::fromHex("1f0c18173b3b00000000"
                                           "0a1b2c3d4e5f");
    block[6] = char(battery);
    return block;
}

QByteArray advertisement(const QByteArray& companyId = QByteArray::fromHex("7401"), quint8 mode = 10)
{
    const QByteArray block = AdvertisedFobKey.encrypt(plainBlock(), EncryptionKey::Padding::None)->rawValue();
    return companyId + char(mode) + block + QByteArray::fromHex("03d2") + QByteArray::fromHex("db02");
}

} // namespace

class TestFobAdvertisement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void batteryBytes_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("charging");
        QTest::newRow("full on the charger") << 228 << 100 << true;
        QTest::newRow("empty on the charger") << 128 << 0 << true;
        QTest::newRow("above charging range") << 229 << 0 << false;
        QTest::newRow("top byte") << 255 << 0 << false;
        QTest::newRow("half") << 55 << 55 << false;
        QTest::newRow("above a full level") << 101 << 0 << false;
        QTest::newRow("below charging range") << 127 << 0 << false;
    }
    void batteryBytes()
    {
        QFETCH(int, raw);
        QFETCH(int, level);
        QFETCH(bool, charging);
        const BatteryStatus status = BatteryStatus::fromRawValue(quint8(raw));
        QCOMPARE(int(status.batteryLevel), level);
        QCOMPARE(status.isCharging, charging);
        QCOMPARE(BatteryStatus({ 55, true }).description(), QStringLiteral("55% Charging"));
    }

    void advertisementsParse_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("companyId");
        QTest::newRow("standard byte order") << advertisement() << 0x7401;
        QTest::newRow("other byte order") << advertisement(QByteArray::fromHex("0174")) << 0x0174;
        QTest::newRow("foreign company") << advertisement(QByteArray::fromHex("7402")) << -1;
        QTest::newRow("22 bytes") << advertisement().chopped(1) << -1;
        QTest::newRow("24 bytes") << advertisement() + 'x' << -1;
    }
    void advertisementsParse()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, companyId);
        const std::optional<ManufacturerData> parsed = ManufacturerData::fromData(data);
        QCOMPARE(parsed.has_value(), companyId >= 0);
        if (parsed) {
            QCOMPARE(int(parsed->companyId), companyId);
            QCOMPARE(parsed->uid.rawValue(), quint16(978));
            QCOMPARE(parsed->displayUID(), QStringLiteral("03D2"));
            QCOMPARE(parsed->firmwareVersion.rawValue(), quint16(731));
            QCOMPARE(parsed->mode, KeyMode::unlocking);
        }
    }

    void blocksOpenWithTheFobsKey()
    {
        const ManufacturerData parsed = *ManufacturerData::fromData(advertisement());
        QVERIFY(parsed.description().startsWith("CompanyId: 7401,Mode: Unlocking, UID: 03D2, Firmware: 731, Data "));
        const DecryptedManufacturerData opened = *parsed.decrypt(AdvertisedFobKey);
        QCOMPARE(opened.serialNumber.text(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
        QCOMPARE(opened.batteryStatus, (BatteryStatus { 100, true }));
        QCOMPARE(opened.timestamp, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::LocalTime));
        QCOMPARE(opened.displayUID(), QStringLiteral("03D2"));
        // Another key reads the block as noise, which still holds a date; only the serial tells.
        const std::optional<DecryptedManufacturerData> misread = parsed.decrypt(AdvertisedOtherKey);
        QVERIFY(misread);
        QVERIFY(misread->timestamp.isValid());
        QVERIFY(!(misread->serialNumber == opened.serialNumber));

        QVERIFY(!ManufacturerData::testFobData().decrypt(AdvertisedFobKey));
    }

    // A mode byte outside the table is no mode; the advertisement still parses, with mode unknown.
    void modeBytes_data()
    {
        QTest::addColumn<quint8>("byte");
        QTest::addColumn<std::optional<KeyMode>>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << quint8(0) << std::optional(KeyMode::unknown) << u"Unknown 0"_qs;
        QTest::newRow("10") << quint8(10) << std::optional(KeyMode::unlocking) << u"Unlocking"_qs;
        QTest::newRow("11") << quint8(11) << std::optional(KeyMode::unpaired) << u"Unpaired"_qs;
        QTest::newRow("28") << quint8(28) << std::optional(KeyMode::firstTimePair) << u"First Time Pair"_qs;
        QTest::newRow("44") << quint8(44) << std::optional(KeyMode::additionalPair) << u"Additional Pair"_qs;
        QTest::newRow("12") << quint8(12) << std::optional<KeyMode>() << u"Unknown 0"_qs;
        QTest::newRow("255") << quint8(255) << std::optional<KeyMode>() << u"Unknown 0"_qs;
    }

    void modeBytes()
    {
        QFETCH(quint8, byte);
        QFETCH(std::optional<KeyMode>, mode);
        QFETCH(QString, text);
        QCOMPARE(enumFromRawValue<KeyMode>(byte), mode);
        const std::optional<ManufacturerData> parsed
            = ManufacturerData::fromData(advertisement(QByteArray::fromHex("7401"), byte));
        QVERIFY(parsed);
        QCOMPARE(parsed->mode, mode.value_or(KeyMode::unknown));
        QVERIFY(parsed->description().startsWith(u"CompanyId: 7401,Mode: " + text + u", UID: "));
    }

    // Both clocks are read in local time; the offset is real seconds, also across a change of daylight
    // saving time between the fob's clock and ours.
    void dateTimeUpdateMeasuresTheClockOffset_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("fobTime");
        QTest::addColumn<QDateTime>("ourTime");
        QTest::addColumn<double>("offset");
        const auto at = [](int month, int day, int hour, int minute, int second) {
            return QDateTime(QDate(2024, month, day), QTime(hour, minute, second), Qt::LocalTime);
        };
        QTest::newRow("30 s behind") << QByteArray("UTC") << at(1, 1, 0, 0, 0) << at(1, 1, 0, 0, 30) << 30.0;
        QTest::newRow("round trip") << QByteArray("UTC") << at(6, 1, 12, 0, 0) << at(6, 1, 12, 0, 0) << 0.0;
        QTest::newRow("ahead") << QByteArray("UTC") << at(6, 1, 12, 0, 45) << at(6, 1, 12, 0, 0) << -45.0;
        QTest::newRow("30 s across the spring change")
            << QByteArray("Europe/Berlin") << at(3, 31, 1, 59, 45) << at(3, 31, 3, 0, 15) << 30.0;
    }

    void dateTimeUpdateMeasuresTheClockOffset()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, fobTime);
        QFETCH(QDateTime, ourTime);
        QFETCH(double, offset);
        const QByteArray previousZone = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        const auto restore = qScopeGuard([&] {
            qputenv("TZ", previousZone);
            tzset();
        });
        // The rows' dates were made before the zone changed: build them again in this one.
        test::ManualClock ours(QDateTime(ourTime.date(), ourTime.time(), Qt::LocalTime));
        test::ManualClock fobs(QDateTime(fobTime.date(), fobTime.time(), Qt::LocalTime));
        const DTU challenge = *DTU::challenge(AdvertisedFobKey);
        QCOMPARE(challenge.encryptedData().size(), 16);
        QCOMPARE(challenge.randomData().size(), 8);
        const DTU answer = *DTU::answer(challenge.encryptedData(), AdvertisedFobKey, fobs);
        const std::optional<double> measured = challenge.verify(answer.dtuData(), AdvertisedFobKey, ours);
        QVERIFY(measured);
        QVERIFY2(qAbs(*measured - offset) < 0.001, qPrintable(QString::number(*measured)));
        QCOMPARE(answer.randomData(), challenge.encryptedData().sliced(6, 8));
    }

    void aDateTimeAnswerMustMatchItsChallenge()
    {
        test::ManualClock ours(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 30), Qt::LocalTime));
        test::ManualClock fobs(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0), Qt::LocalTime));
        const DTU challenge = *DTU::challenge(AdvertisedFobKey);
        const DTU answer = *DTU::answer(challenge.encryptedData(), AdvertisedFobKey, fobs);
        const DTU other = *DTU::challenge(AdvertisedFobKey);
        QVERIFY(!other.verify(answer.dtuData(), AdvertisedFobKey, ours));
        QCOMPARE(
            logLines(u"Pairing Central").filter("does not match"), QStringList { "Encryption Data does not match!" });
        QVERIFY(
            !challenge.verify(EncryptedBlock(answer.encryptedData() + answer.encryptedData()), AdvertisedFobKey, ours));
        QVERIFY(!DTU::answer(challenge.encryptedData().chopped(1), AdvertisedFobKey, fobs));
    }

    void datesOutsideTheByteRangeAreNotWritten()
    {
        QByteArray bytes(6, '\0');
        QVERIFY(!writeDateToManufacturerData(QDateTime(QDate(1999, 12, 31), QTime(23, 0), Qt::LocalTime), bytes));
        QCOMPARE(bytes, QByteArray(6, '\0'));
        QVERIFY(!dateFromManufacturerData(QByteArray::fromHex("0101180000")));
    }

    void outOfRangeFieldsCarryOver_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QDateTime>("date");
        const auto local = [](int y, int mo, int d, int h, int mi, int s) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
        };
        QTest::newRow("plain") << QByteArray::fromHex("1f0c18173b3b") << local(2024, 12, 31, 23, 59, 59);
        QTest::newRow("month 0 is December before")
            << QByteArray::fromHex("0f0018000000") << local(2023, 12, 15, 0, 0, 0);
        QTest::newRow("day 0 is the last day before")
            << QByteArray::fromHex("000318000000") << local(2024, 2, 29, 0, 0, 0);
        QTest::newRow("month 13 is January after") << QByteArray::fromHex("010d18000000") << local(2025, 1, 1, 0, 0, 0);
        QTest::newRow("hour 24 is the next day") << QByteArray::fromHex("1f0c18180000") << local(2025, 1, 1, 0, 0, 0);
        QTest::newRow("second 60 is the next minute")
            << QByteArray::fromHex("01011800003c") << local(2024, 1, 1, 0, 1, 0);
        QTest::newRow("February 30") << QByteArray::fromHex("1e0217000000") << local(2023, 3, 2, 0, 0, 0);
        QTest::newRow("all bytes 255")
            << QByteArray::fromHex("ffffffffffff")
            << local(2255, 1, 1, 0, 0, 0).addMonths(254).addDays(254).addSecs(255 * 3600 + 255 * 60 + 255);
    }
    void outOfRangeFieldsCarryOver()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QDateTime, date);
        QCOMPARE(dateFromManufacturerData(bytes), std::optional<QDateTime>(date));
    }
};

QTEST_GUILESS_MAIN(TestFobAdvertisement)
#include "TestFobAdvertisement.moc"
