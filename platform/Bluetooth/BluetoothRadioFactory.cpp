#include "platform/Bluetooth/BluetoothRadioFactory.h"

#include <QLoggingCategory>

#include "platform/Bluetooth/linux/UnbuiltBluetoothRadio.h"
#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"

Q_LOGGING_CATEGORY(lcBluetoothRadio, "com.quillmar.quillmarGo.Bluetooth")

namespace quillmar::platform {

std::shared_ptr<BluetoothRadio> makeBluetoothRadio(bool simulated)
{
    if (simulated) {
        qCInfo(lcBluetoothRadio, "Bluetooth: the simulated radio (demo mode)");
        return std::make_shared<MemoryBluetoothRadio>();
    }
    qCInfo(lcBluetoothRadio, "Bluetooth: no BlueZ backend in this build; the adapter reads as unsupported");
    return std::make_shared<UnbuiltBluetoothRadio>();
}

} // namespace quillmar::platform
