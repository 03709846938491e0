#include "platform/Bluetooth/BluetoothPeripheralManager.h"

#include "platform/Bluetooth/BluetoothCentral.h"

namespace quillmar::platform {

QString BluetoothAttRequest::description() const
{
    const QString centralText = central ? central->identifier().toString(QUuid::WithoutBraces) : QString();
    return QStringLiteral("%1 #%2 of %3 on %4 at %5 (%6 bytes)")
        .arg(kind == Kind::read ? QStringLiteral("read") : QStringLiteral("write"))
        .arg(id)
        .arg(centralText, characteristic.toString(QUuid::WithoutBraces))
        .arg(offset)
        .arg(value.size());
}

} // namespace quillmar::platform
