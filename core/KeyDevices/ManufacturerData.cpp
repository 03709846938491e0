#include "core/KeyDevices/ManufacturerData.h"

#include <QtEndian>

#include "core/Crypto/AesEcbKeyProtocol.h"
#include "core/Crypto/Bytes.h"
#include "core/Crypto/SecureRandom.h"

namespace quillmar {

namespace {

constexpr qsizetype AdvertisementLength = 23;
constexpr qsizetype BlockOffset = 3;
constexpr qsizetype UidOffset = 19;
constexpr qsizetype FirmwareOffset = 21;
constexpr qsizetype BatteryOffset = 6;
constexpr qsizetype SerialOffset = 10;
constexpr qsizetype DateLength = 6;
constexpr int FirstYear = 2000;

QString fourHexDigits(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

std::optional<ManufacturerData> ManufacturerData::fromData(QByteArrayView data)
{
    if (data.size() != AdvertisementLength) {
        return std::nullopt;
    }
    const quint16 companyId = qFromBigEndian<quint16>(data.data());
    if (companyId != 0x0174 && companyId != 0x7401) {
        return std::nullopt;
    }
    return ManufacturerData { companyId, enumFromRawValue<KeyMode>(quint8(data[2])).value_or(KeyMode::unknown),
        EncryptedBlock(data.sliced(BlockOffset, AesEcbKeyProtocol::BlockLength).toByteArray()),
        FobUid(qFromBigEndian<quint16>(data.data() + UidOffset)),
        FirmwareVersion(qFromLittleEndian<quint16>(data.data() + FirmwareOffset)) };
}

std::optional<DecryptedManufacturerData> ManufacturerData::decrypt(const EncryptionKey& encryptionKey) const
{
    return DecryptedManufacturerData::fromManufacturerData(*this, encryptionKey);
}

QString ManufacturerData::displayUID() const
{
    return fourHexDigits(uid.rawValue());
}

QString ManufacturerData::description() const
{
    return QStringLiteral("CompanyId: ") + fourHexDigits(companyId) + QStringLiteral(",Mode: ") + enumText(mode)
        + QStringLiteral(", UID: ") + displayUID() + QStringLiteral(", Firmware: ")
        + QString::number(firmwareVersion.rawValue()) + QStringLiteral(", Data ")
        + Bytes::toHexString(encryptedData.rawValue()).toUpper();
}

ManufacturerData ManufacturerData::testFobData()
{
    return { 0x7401, KeyMode::firstTimePair, EncryptedBlock(QByteArray()), FobUid(978), FirmwareVersion(731) };
}

ManufacturerData ManufacturerData::testAndroidData()
{
    return { 0x7401, KeyMode::firstTimePair, EncryptedBlock(QByteArray()), FobUid(1234), FirmwareVersion(100) };
}

std::optional<DecryptedManufacturerData> DecryptedManufacturerData::fromManufacturerData(
    const ManufacturerData& manufacturerData, const EncryptionKey& encryptionKey)
{
    const QByteArray plaintext
        = encryptionKey.decrypt(manufacturerData.encryptedData, EncryptionKey::Padding::None).value_or(QByteArray());
    if (plaintext.size() < SerialOffset) {
        return std::nullopt;
    }
    const std::optional<QDateTime> timestamp = dateFromManufacturerData(plaintext);
    const std::optional<SerialNumber> serialNumber = SerialNumber::fromData(plaintext.sliced(SerialOffset));
    if (!timestamp || !serialNumber) {
        return std::nullopt;
    }
    return DecryptedManufacturerData { manufacturerData.uid, manufacturerData.mode, manufacturerData.firmwareVersion,
        BatteryStatus::fromRawValue(quint8(plaintext[BatteryOffset])), *serialNumber, *timestamp };
}

QString DecryptedManufacturerData::displayUID() const
{
    return fourHexDigits(uid.rawValue());
}

DecryptedManufacturerData DecryptedManufacturerData::testData()
{
    const QByteArray random = SecureRandom::randomBytes(10);
    return { FobUid(qFromBigEndian<quint16>(random.constData())), KeyMode::unlocking, FirmwareVersion(731),
        BatteryStatus { quint8(quint8(random[2]) % 101), (random[3] & 1) != 0 },
        *SerialNumber::fromData(random.sliced(4, 6)), QDateTime::currentDateTime() };
}

std::optional<QDateTime> dateFromManufacturerData(QByteArrayView bytes)
{
    if (bytes.size() < DateLength) {
        return std::nullopt;
    }
    const auto byte = [&bytes](qsizetype index) { return int(quint8(bytes[index])); };
    // Out-of-range fields carry over as a calendar carries them (month 0 is December of the year
    // before, day 0 the last day of the month before, hour 24 the next day), so every record has a
    // date and a fob whose clock holds nonsense shows up as a large drift instead of vanishing.
    const QDate date = QDate(FirstYear + byte(2), 1, 1).addMonths(byte(1) - 1).addDays(byte(0) - 1);
    const qint64 seconds = qint64(byte(3)) * 3600 + qint64(byte(4)) * 60 + byte(5);
    const QDate day = date.addDays(seconds / 86400);
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    QDateTime dateTime(day, time, Qt::LocalTime);
    if (!dateTime.isValid()) {
        // A wall-clock time skipped by a change to daylight saving time: count on from midnight.
        dateTime = QDateTime(day, QTime(0, 0), Qt::LocalTime).addSecs(seconds % 86400);
    }
    if (!dateTime.isValid()) {
        return std::nullopt;
    }
    return dateTime;
}

bool writeDateToManufacturerData(const QDateTime& date, QByteArray& data)
{
    const QDateTime local = date.toLocalTime();
    const int yearByte = local.date().year() - FirstYear;
    if (!local.isValid() || yearByte < 0 || yearByte > 255 || data.size() < DateLength) {
        return false;
    }
    data[0] = char(local.date().day());
    data[1] = char(local.date().month());
    data[2] = char(yearByte);
    data[3] = char(local.time().hour());
    data[4] = char(local.time().minute());
    data[5] = char(local.time().second());
    return true;
}

} // namespace quillmar
