#include "platform/Bluetooth/BluetoothRadioFactory.h"

#include <QDBusConnection>
#include <QLoggingCategory>

#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"

Q_LOGGING_CATEGORY(lcBluetoothRadio, "com.quillmar.quillmarGo.Bluetooth")

namespace quillmar::platform {

std::shared_ptr<BluetoothRadio> makeBluetoothRadio(bool simulated)
{
    if (simulated) {
        qCInfo(lcBluetoothRadio, "Bluetooth: the simulated radio (demo mode)");
        return std::make_shared<MemoryBluetoothRadio>();
    }
    qCInfo(lcBluetoothRadio, "Bluetooth: BlueZ on the system bus");
    return std::make_shared<BluezBluetoothRadio>(QDBusConnection::systemBus());
}

} // namespace quillmar::platform
