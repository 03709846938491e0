#pragma once

#include <QObject>
#include <QSet>

#include "platform/Bluetooth/BluetoothCentralManager.h"

namespace quillmar::platform {

class BluezBluetoothRadio;
class BluezPeripheral;

// A central manager over the BlueZ radio: its scan is a share of the radio's one discovery, and it
// hears only of the connections it asked for.
class BluezCentralManager : public QObject, public BluetoothCentralManager {
    Q_OBJECT

public:
    BluezCentralManager(BluezBluetoothRadio& radio, BluetoothCentralManagerDelegate& delegate);
    ~BluezCentralManager() override;

    BluetoothRadio::State state() const override;
    bool isScanning() const override { return m_scanning; }
    void scanForPeripherals(const QList<QUuid>& services = {}) override;
    void stopScan() override;
    void connect(const std::shared_ptr<BluetoothPeripheral>& peripheral) override;
    void cancelPeripheralConnection(const std::shared_ptr<BluetoothPeripheral>& peripheral) override;
    QList<std::shared_ptr<BluetoothPeripheral>> retrievePeripherals(const QList<QUuid>& identifiers) override;
    QList<std::shared_ptr<BluetoothPeripheral>> retrieveConnectedPeripherals(const QList<QUuid>& services) override;
    void setBondsConnectedPeripherals(bool bonds) override { m_bonds = bonds; }

    void report(
        const std::shared_ptr<BluezPeripheral>& peripheral, const BluetoothAdvertisement& advertisement, int rssi);
    // Tells the delegate the device was heard from, unless this manager's link to it is up.
    void seen(const std::shared_ptr<BluezPeripheral>& peripheral);

private:
    // Pairs the connected device, reads its address anew, then reports the connection.
    void bond(const std::shared_ptr<BluezPeripheral>& handle);
    void watchForDisconnection(const std::shared_ptr<BluezPeripheral>& handle);
    void adoptLink(const std::shared_ptr<BluezPeripheral>& handle);
    void reportConnected(const std::shared_ptr<BluezPeripheral>& handle);

    BluezBluetoothRadio& m_radio;
    BluetoothCentralManagerDelegate& m_delegate;
    bool m_scanning = false;
    QList<QUuid> m_services;
    QSet<QUuid> m_links;
    // Those of the links that came up.
    QSet<QUuid> m_connected;
    // Peripherals whose link changes this manager follows.
    QSet<QUuid> m_watched;
    bool m_bonds = false;
    // Device paths asked to bond already: a phone that refuses is not asked at every connection.
    QSet<QString> m_bondsTried;
};

} // namespace quillmar::platform
