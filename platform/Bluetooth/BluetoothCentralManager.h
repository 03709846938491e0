#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QUuid>

#include "platform/Bluetooth/BluetoothAdvertisement.h"
#include "platform/Bluetooth/BluetoothError.h"
#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar::platform {

class BluetoothPeripheral;

// What a central manager reports, on the main thread. A manager reports connections only of the
// peripherals it asked to connect.
class BluetoothCentralManagerDelegate {
public:
    virtual ~BluetoothCentralManagerDelegate() = default;

    virtual void centralManagerDidUpdateState(BluetoothRadio::State state) = 0;
    virtual void centralManagerDidDiscover(
        const std::shared_ptr<BluetoothPeripheral>& peripheral, const BluetoothAdvertisement& advertisement, int rssi)
        = 0;
    virtual void centralManagerDidConnect(const std::shared_ptr<BluetoothPeripheral>&) { }
    virtual void centralManagerDidFailToConnect(
        const std::shared_ptr<BluetoothPeripheral>&, const std::optional<BluetoothError>&)
    {
    }
    virtual void centralManagerDidDisconnect(
        const std::shared_ptr<BluetoothPeripheral>&, const std::optional<BluetoothError>&)
    {
    }
    // A device the radio knows, without a link to this manager up, was heard from: an advertisement
    // caught by any discovery the adapter runs (whether or not this manager scans), or a link to it that
    // came up from the device's side. Told again at every such report while the device stays in range,
    // also while a connection this manager asked for is under way: the device is in range whether or
    // not that connection comes up.
    virtual void centralManagerDidSee(const std::shared_ptr<BluetoothPeripheral>&) { }
    // Bonding moved the peripheral from a private address to its identity address: it is known by a
    // new identifier from now on. Told before the connection is reported.
    virtual void centralManagerDidChangeIdentifier(const std::shared_ptr<BluetoothPeripheral>&, const QUuid& previous)
    {
        Q_UNUSED(previous)
    }
};

// One user of the radio as a central: scans, connects and cancels connections for its delegate.
// Made by `BluetoothRadio::makeCentralManager`; destroying it stops its scan and its connections.
class BluetoothCentralManager {
public:
    virtual ~BluetoothCentralManager() = default;

    virtual BluetoothRadio::State state() const = 0;
    virtual bool isScanning() const = 0;
    // Reports advertisements naming one of `services`, or every advertisement when it is empty.
    virtual void scanForPeripherals(const QList<QUuid>& services = {}) = 0;
    virtual void stopScan() = 0;
    virtual void connect(const std::shared_ptr<BluetoothPeripheral>& peripheral) = 0;
    virtual void cancelPeripheralConnection(const std::shared_ptr<BluetoothPeripheral>& peripheral) = 0;
    // The handles of the devices the radio knows among `identifiers`; unknown ones are left out.
    virtual QList<std::shared_ptr<BluetoothPeripheral>> retrievePeripherals(const QList<QUuid>& identifiers) = 0;
    // The devices connected to this computer, by any program, that offer one of `services`.
    virtual QList<std::shared_ptr<BluetoothPeripheral>> retrieveConnectedPeripherals(const QList<QUuid>& services) = 0;
    // Whether a connected peripheral not yet bonded with this computer is asked to bond, once, before
    // its connection is reported; only where the program does the bonding itself.
    virtual void setBondsConnectedPeripherals(bool) { }
};

} // namespace quillmar::platform
