#include "platform/Bluetooth/BluetoothRadioFactory.h"

#include <QDBusConnection>
#include <QLoggingCategory>

#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"

Q_LOGGING_CATEGORY(lcBluetoothRadio, "com.quillmar.quillmarGo.Bluetooth")

namespace quillmar::platform {

std::shared_ptr<BluetoothRadio> makeBluetoothRadio(const QDBusConnection& bus)
{
    qCInfo(lcBluetoothRadio, "Bluetooth: BlueZ on the bus %s", qUtf8Printable(bus.name()));
    return std::make_shared<BluezBluetoothRadio>(bus);
}

} // namespace quillmar::platform
