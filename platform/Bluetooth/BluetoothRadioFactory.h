#pragma once

#include <memory>

#include "platform/Bluetooth/BluetoothRadio.h"

class QDBusConnection;

namespace quillmar::platform {

// The adapter the key managers use: BlueZ on `bus`, the system bus but in demo mode, whose session
// bus carries the demo radio's fake BlueZ. Logs which bus it chose.
std::shared_ptr<BluetoothRadio> makeBluetoothRadio(const QDBusConnection& bus);

} // namespace quillmar::platform
