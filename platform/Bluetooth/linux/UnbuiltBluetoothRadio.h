#pragma once

#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar::platform {

// Stands in for the BlueZ backend until it is built: the adapter reads as unsupported, so the key
// managers degrade as they do on a computer without Bluetooth.
class UnbuiltBluetoothRadio : public BluetoothRadio {
    Q_OBJECT

public:
    using BluetoothRadio::BluetoothRadio;

    State state() const override { return State::unsupported; }
};

} // namespace quillmar::platform
