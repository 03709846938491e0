#pragma once

#include <memory>

#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar::platform {

// The adapter the key managers use: the simulated radio when `simulated` (demo mode), otherwise the
// system's. Logs which one it chose.
std::shared_ptr<BluetoothRadio> makeBluetoothRadio(bool simulated);

} // namespace quillmar::platform
