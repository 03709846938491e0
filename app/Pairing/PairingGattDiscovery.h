#pragma once

#include <optional>

#include <QList>
#include <QPair>
#include <QUuid>

namespace quillmar {

namespace platform {
class BluetoothPeripheral;
} // namespace platform

// The services and characteristics of the device being paired, as they are found, and when the
// exchange can go on: once per connection, as soon as the fob service's three characteristics and a
// serial number are known.
class PairingGattDiscovery {
public:
    // Asks for the characteristics of each wanted service the device offers and that was not asked yet.
    void discoverCharacteristics(platform::BluetoothPeripheral& peripheral);
    // The characteristics found for `service`.
    void noteCharacteristics(platform::BluetoothPeripheral& peripheral, const QUuid& service);
    // The service and characteristic known as `characteristic`.
    std::optional<QPair<QUuid, QUuid>> characteristic(const QUuid& characteristic) const;
    // Whether the exchange goes on now: none while characteristics it needs are still to come or it
    // went on already on this connection; else whether a serial number is known.
    std::optional<bool> proceed();
    // The link ended: a new connection goes on once more.
    void linkEnded();
    // The device is looked for anew: what it offers is found again.
    void forget();

private:
    QList<QUuid> m_discoveredServices;
    QList<QPair<QUuid, QUuid>> m_discoveredCharacteristics;
    int m_pendingCharacteristicDiscoveries = 0;
    bool m_proceededThisConnection = false;
};

} // namespace quillmar
