#pragma once

#include <QSet>

#include "platform/Bluetooth/BluetoothCentralManager.h"
#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"

namespace quillmar::platform {

class MemoryBluetoothRadio;

// A central manager of the simulated radio. Connections settle from the event loop, as the
// peripheral's scripted connection error says.
class MemoryBluetoothCentralManager : public QObject, public BluetoothCentralManager {
    Q_OBJECT

public:
    MemoryBluetoothCentralManager(MemoryBluetoothRadio& radio, BluetoothCentralManagerDelegate& delegate);
    ~MemoryBluetoothCentralManager() override;

    BluetoothRadio::State state() const override;
    bool isScanning() const override { return m_scanning; }
    void scanForPeripherals(const QList<QUuid>& services = {}) override;
    void stopScan() override { m_scanning = false; }
    void connect(const std::shared_ptr<BluetoothPeripheral>& peripheral) override;
    void cancelPeripheralConnection(const std::shared_ptr<BluetoothPeripheral>& peripheral) override;
    QList<std::shared_ptr<BluetoothPeripheral>> retrievePeripherals(const QList<QUuid>& identifiers) override;
    QList<std::shared_ptr<BluetoothPeripheral>> retrieveConnectedPeripherals(const QList<QUuid>& services) override;

private:
    friend class MemoryBluetoothRadio;

    void reportState();
    void report(const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral,
        const BluetoothAdvertisement& advertisement, int rssi);
    // Tells the delegate the device was heard from, unless this manager holds a link to it.
    void seen(const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral);
    void dropped(const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral, std::optional<BluetoothError> error);
    std::shared_ptr<MemoryBluetoothPeripheral> ours(const std::shared_ptr<BluetoothPeripheral>& peripheral) const;

    MemoryBluetoothRadio& m_radio;
    BluetoothCentralManagerDelegate& m_delegate;
    bool m_scanning = false;
    QList<QUuid> m_services;
    // The peripherals this manager asked to connect and has not let go.
    QSet<QUuid> m_links;
};

} // namespace quillmar::platform
