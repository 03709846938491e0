#pragma once

#include <memory>

#include "platform/Bluetooth/BluetoothRadio.h"

class QDBusConnection;

namespace quillmar::platform {

// The adapter the key managers use: BlueZ on `bus`, the system bus but in demo mode, whose session
// bus carries the demo radio's fake BlueZ. Logs which bus it chose.
std::shared_ptr<BluetoothRadio> makeBluetoothRadio(const QDBusConnection& bus);
// The demo radio's fake BlueZ on `bus`; the signal of a link comes from it ("com.quillmar.DemoRadio"
// "LinkRssi"), not from the kernel.
std::shared_ptr<BluetoothRadio> makeDemoBluetoothRadio(const QDBusConnection& bus);

} // namespace quillmar::platform
