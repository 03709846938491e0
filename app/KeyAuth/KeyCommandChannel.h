#pragma once

#include <optional>

#include <QList>

#include "core/KeyDevices/GattIdentifiers.h"

namespace quillmar {

namespace platform {
class BluetoothCentralManager;
class BluetoothPeripheral;
} // namespace platform

// The key-command characteristic of a connected phone key, from what was already discovered: nothing
// is asked of the phone, so before its services and characteristics are discovered there is none.
std::optional<CharacteristicId> keyCommandCharacteristic(const platform::BluetoothPeripheral& peripheral);

// Scans for peripherals advertising any of `services`, in that order.
void scanForPeripherals(platform::BluetoothCentralManager& manager, const QList<ServiceId>& services);

} // namespace quillmar
