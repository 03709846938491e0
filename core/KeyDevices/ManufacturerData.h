#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include "core/Crypto/Encryptable.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/KeyDevices/BatteryStatus.h"
#include "core/KeyDevices/KeyMode.h"
#include "core/KeyDevices/SerialNumber.h"

namespace quillmar {

class Key;
using FirmwareVersion = TypesafeWrapper<quint16, Key>;
// A blob only a key's holder can read.
using EncryptedBlock = Encrypted<QByteArray>;

struct DecryptedManufacturerData;

// The 23 bytes of manufacturer data in a paired fob's advertisement: company id, mode, one AES block
// that only the key's holder can read, the fob's uid and its firmware version.
struct ManufacturerData {
    quint16 companyId = 0;
    KeyMode mode = KeyMode::unknown;
    EncryptedBlock encryptedData;
    FobUid uid;
    FirmwareVersion firmwareVersion;

    // Nothing unless the data is 23 bytes under the company id 372 in either byte order. An unknown
    // mode byte reads as `unknown`; the block is not looked into.
    static std::optional<ManufacturerData> fromData(QByteArrayView data);

    std::optional<DecryptedManufacturerData> decrypt(const EncryptionKey& encryptionKey) const;

    // The uid as four upper-case hex digits.
    QString displayUID() const;
    QString description() const;

    static ManufacturerData testFobData();
    static ManufacturerData testAndroidData();
};

// What the block of an advertisement holds, with the plain fields copied beside it. A wrong key
// still gives a record, with a meaningless serial number: callers compare the serial before trusting it.
struct DecryptedManufacturerData {
    FobUid uid;
    KeyMode mode = KeyMode::unknown;
    FirmwareVersion firmwareVersion;
    BatteryStatus batteryStatus;
    SerialNumber serialNumber;
    QDateTime timestamp;

    static std::optional<DecryptedManufacturerData> fromManufacturerData(
        const ManufacturerData& manufacturerData, const EncryptionKey& encryptionKey);

    QString displayUID() const;

    static DecryptedManufacturerData testData();
};

// A key's clock as six bytes: day, month, year - 2000, hour, minute, second, in local time. Fields
// out of their range carry over into the next larger one, as a calendar does; nothing only for
// fewer than six bytes.
std::optional<QDateTime> dateFromManufacturerData(QByteArrayView bytes);
// Writes `date` into the first six bytes of `data` (which must hold six); false, writing nothing,
// for a date outside the years 2000 to 2255.
bool writeDateToManufacturerData(const QDateTime& date, QByteArray& data);

} // namespace quillmar
