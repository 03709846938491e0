#pragma once

#include <memory>

#include <QHash>
#include <QList>

#include "platform/Bluetooth/BluetoothRadio.h"
#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"

namespace quillmar::platform {

class MemoryBluetoothCentralManager;
struct BluetoothAdvertisement;

// The simulated radio: demo mode's adapter and the tests'. It starts powered on and allowed; scripts
// change its state and authorization, put peripherals on the air (`advertise`) and drop their links.
class MemoryBluetoothRadio : public BluetoothRadio {
    Q_OBJECT

public:
    explicit MemoryBluetoothRadio(State state = State::poweredOn, QObject* parent = nullptr);
    ~MemoryBluetoothRadio() override;

    State state() const override { return m_state; }
    Authorization authorization() const override { return m_authorization; }
    std::unique_ptr<BluetoothCentralManager> makeCentralManager(BluetoothCentralManagerDelegate& delegate) override;

    // Every manager hears of the change from the event loop; leaving powered on ends every scan and link.
    void simulateState(State state);
    void setAuthorization(Authorization authorization) { m_authorization = authorization; }

    // The one handle of the device with this identifier, made on first use.
    std::shared_ptr<MemoryBluetoothPeripheral> peripheral(const QUuid& identifier);
    // One report of the peripheral to every manager scanning for what it advertises.
    void advertise(const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral,
        const BluetoothAdvertisement& advertisement, int rssi);
    // The device or the link drops the connection.
    void simulateDisconnect(const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral,
        std::optional<BluetoothError> error = std::nullopt);

    // How many managers scan now; how many connection attempts the managers made in all.
    int scanningManagers() const;
    int connectionAttempts() const { return m_connectionAttempts; }
    // Every identifier the managers asked to retrieve, in the order asked.
    const QList<QUuid>& retrievedIdentifiers() const { return m_retrievedIdentifiers; }

private:
    friend class MemoryBluetoothCentralManager;

    State m_state;
    Authorization m_authorization = Authorization::allowedAlways;
    QList<MemoryBluetoothCentralManager*> m_managers;
    QHash<QUuid, std::shared_ptr<MemoryBluetoothPeripheral>> m_peripherals;
    int m_connectionAttempts = 0;
    QList<QUuid> m_retrievedIdentifiers;
};

} // namespace quillmar::platform
