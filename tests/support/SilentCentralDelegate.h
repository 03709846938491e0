#pragma once

#include <memory>

#include "platform/Bluetooth/BluetoothCentralManager.h"

namespace quillmar::test {

// A central's delegate that hears nothing: for the scanner a test's found devices name as theirs.
struct SilentCentralDelegate : platform::BluetoothCentralManagerDelegate {
    void centralManagerDidUpdateState(platform::BluetoothRadio::State) override { }
    void centralManagerDidDiscover(
        const std::shared_ptr<platform::BluetoothPeripheral>&, const platform::BluetoothAdvertisement&, int) override
    {
    }
};

} // namespace quillmar::test
