#include "app/KeyAuth/KeyCommandChannel.h"

#include "platform/Bluetooth/BluetoothCentralManager.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

std::optional<CharacteristicId> keyCommandCharacteristic(const platform::BluetoothPeripheral& peripheral)
{
    const QUuid keyService = GattServices::keyService().rawValue();
    if (!peripheral.services().contains(keyService)) {
        return std::nullopt;
    }
    const QUuid keyCommand = GattCharacteristics::keyCommand().rawValue();
    if (!peripheral.characteristics(keyService).contains(keyCommand)) {
        return std::nullopt;
    }
    return GattCharacteristics::keyCommand();
}

void scanForPeripherals(platform::BluetoothCentralManager& manager, const QList<ServiceId>& services)
{
    QList<QUuid> uuids;
    uuids.reserve(services.size());
    for (const ServiceId& service : services) {
        uuids.append(service.rawValue());
    }
    manager.scanForPeripherals(uuids);
}

} // namespace quillmar
