#pragma once

#include "core/Foundation/TypesafeWrapper.h"

namespace quillmar {

namespace platform {
class BluetoothPeripheral;
class BluetoothCentral;
} // namespace platform

// The radio's identifiers of a key's peripheral and of a phone's central, kept apart by type.
using PeripheralId = TypesafeWrapper<LowercaseUUID, platform::BluetoothPeripheral>;
using CentralId = TypesafeWrapper<LowercaseUUID, platform::BluetoothCentral>;

} // namespace quillmar
