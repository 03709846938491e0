#include "app/Shell/QMKey.h"

#include "platform/KeyedArchive/KeyedUnarchiver.h"

namespace quillmar {

std::optional<QMKey> QMKey::decodeFromData(const QByteArray& bytes)
{
    const std::optional<platform::KeyedUnarchiver> archive = platform::KeyedUnarchiver::open(bytes);
    // The archive names the class it holds: only a key record is taken for one.
    if (!archive || !archive->rootClasses().contains(u"QMKey")) {
        return std::nullopt;
    }
    QMKey key;
    key.mode = archive->decodeInteger("Mode");
    key.serialNumber = archive->decodeString("SerialNumber");
    key.derivedKey = archive->decodeData("DerivedKey");
    key.UID = static_cast<quint16>(archive->decodeInteger("UID"));
    key.firmwareVersion = static_cast<quint16>(archive->decodeInteger("FirmwareVersion"));
    key.batteryLevel = static_cast<quint16>(archive->decodeInteger("BatteryLevel"));
    key.date = archive->decodeDate("Date");
    key.lastUpdateDate = archive->decodeDate("LastUpdateDate");
    key.lastEmailSentDate = archive->decodeDate("LastEmailSentDate");
    key.dateOffset = archive->decodeDouble("DateOffset");
    key.isFrozen = archive->decodeBool("Frozen");
    key.name = archive->decodeString("Name");
    key.email = archive->decodeString("Email");
    key.needsRepair = archive->decodeBool("NeedsRepair");
    key.shouldSendEmail = archive->decodeBool("ShouldSendEmail");
    key.userId = archive->decodeString("UserId");
    key.computerAccountName = archive->decodeString("ComputerAccountName");
    key.computerFullUsername = archive->decodeString("ComputerFullUsername");
    key.quillmarAccountName = archive->decodeString("QuillmarAccountName");
    key.peripheralUUID = archive->decodeUuid("PeripheralUUID");
    key.isQuillmarGoiOS = archive->decodeBool("isQuillmarGoiOS");
    // Records from before this option existed unlock the computer.
    key.automaticallyUnlockDevice
        = archive->containsValue("AutomaticallyUnlockDevice") ? archive->decodeBool("AutomaticallyUnlockDevice") : true;
    key.lockOnWalkAway = archive->decodeBool("LockOnWalkAway");
    key.pairedDate = archive->decodeDouble("PairedDate");
    return key;
}

QString QMKey::description() const
{
    return QStringLiteral("Key (%1): %2 %3 %4, SN: %5")
        .arg(QString::number(UID, 16), inRange ? QStringLiteral("In Range") : QStringLiteral("Out of Range"),
            QStringLiteral("%1").arg(batteryLevel, 3, 10, QLatin1Char('0')),
            isFrozen ? QStringLiteral("Frozen") : QStringLiteral("Active"),
            serialNumber.value_or(QStringLiteral("null")));
}

} // namespace quillmar
