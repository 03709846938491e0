#pragma once

#include <memory>

#include <QHash>
#include <QList>

#include "platform/Bluetooth/BluetoothPeripheralManager.h"
#include "platform/Bluetooth/BluetoothRadio.h"
#include "platform/Bluetooth/memory/MemoryBluetoothCentral.h"
#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"

namespace quillmar::platform {

class MemoryBluetoothCentralManager;
class MemoryBluetoothPeripheralManager;
struct BluetoothAdvertisement;

// The simulated radio: demo mode's adapter and the tests'. It starts powered on and allowed; scripts
// change its state and authorization, put peripherals on the air (`advertise`) and drop their links.
// As a peripheral, scripted centrals connect to the managers' services, subscribe, read and write;
// like BlueZ, the radio itself answers reads of fixed values and refuses an unencrypted central on a
// characteristic that requires encryption (0x0F, or a write without response dropped unseen).
class MemoryBluetoothRadio : public BluetoothRadio {
    Q_OBJECT

public:
    explicit MemoryBluetoothRadio(State state = State::poweredOn, QObject* parent = nullptr);
    ~MemoryBluetoothRadio() override;

    State state() const override { return m_state; }
    Authorization authorization() const override { return m_authorization; }
    std::unique_ptr<BluetoothCentralManager> makeCentralManager(BluetoothCentralManagerDelegate& delegate) override;
    std::unique_ptr<BluetoothPeripheralManager> makePeripheralManager(
        BluetoothPeripheralManagerDelegate& delegate, const BluetoothPeripheralManagerOptions& options) override;

    // Every manager hears of the change from the event loop; leaving powered on ends every scan and link.
    void simulateState(State state);
    void setAuthorization(Authorization authorization) { m_authorization = authorization; }

    // The one handle of the device with this identifier, made on first use.
    std::shared_ptr<MemoryBluetoothPeripheral> peripheral(const QUuid& identifier);
    // One report of the peripheral to every manager scanning for what it advertises; while any manager
    // scans, every manager not linked to it also hears it was seen.
    void advertise(const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral,
        const BluetoothAdvertisement& advertisement, int rssi);
    // The device or the link drops the connection.
    void simulateDisconnect(const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral,
        std::optional<BluetoothError> error = std::nullopt);

    // The one handle of the central with this identifier, made on first use.
    std::shared_ptr<MemoryBluetoothCentral> central(const QUuid& identifier);
    // A central with the identifier of a known peripheral is that device: every manager not linked to
    // it hears it was seen.
    void connectCentral(const std::shared_ptr<MemoryBluetoothCentral>& central);
    // The central leaves: every manager it subscribed to hears it unsubscribe.
    void disconnectCentral(const std::shared_ptr<MemoryBluetoothCentral>& central);
    // Switches notifications of a published characteristic on or off (connecting first); false when
    // no manager serves a notifying characteristic of that name or the link is refused.
    bool subscribe(
        const std::shared_ptr<MemoryBluetoothCentral>& central, const QUuid& service, const QUuid& characteristic);
    void unsubscribe(
        const std::shared_ptr<MemoryBluetoothCentral>& central, const QUuid& service, const QUuid& characteristic);
    // A request of the central (connecting first); its answer lands in the central's `responses()`
    // under the returned id, except for a write without response.
    quint64 read(const std::shared_ptr<MemoryBluetoothCentral>& central, const QUuid& service,
        const QUuid& characteristic, int offset = 0);
    quint64 write(const std::shared_ptr<MemoryBluetoothCentral>& central, const QUuid& service,
        const QUuid& characteristic, const QByteArray& value, bool withResponse = true);
    // Requests handed to the managers that they have not answered yet.
    int unansweredRequests() const;
    // What the managers publish and advertise now.
    QList<BluetoothGattService> publishedServices() const;
    QList<BluetoothAdvertisingData> advertisements() const;
    // What the next manager made with this restoration identifier is handed back.
    void setRestoration(const QString& identifier, BluetoothPeripheralRestoration restoration)
    {
        m_restorations.insert(identifier, std::move(restoration));
    }
    // The next service a manager adds fails with `error`.
    void failNextAddService(BluetoothError error) { m_addServiceError = std::move(error); }

    // How many managers scan now; how many connection attempts the managers made in all.
    int scanningManagers() const;
    int connectionAttempts() const { return m_connectionAttempts; }
    // Every identifier the managers asked to retrieve, in the order asked.
    const QList<QUuid>& retrievedIdentifiers() const { return m_retrievedIdentifiers; }

private:
    friend class MemoryBluetoothCentralManager;
    friend class MemoryBluetoothPeripheralManager;

    // The manager serving the characteristic, and the characteristic; none when nobody does.
    std::pair<MemoryBluetoothPeripheralManager*, const BluetoothGattCharacteristic*> serving(
        const QUuid& service, const QUuid& characteristic) const;
    quint64 request(const std::shared_ptr<MemoryBluetoothCentral>& central, BluetoothAttRequest request);
    void seen(const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral);
    void answer(const std::shared_ptr<MemoryBluetoothCentral>& central, const BluetoothAttRequest& request, int result,
        const QByteArray& value = {});

    State m_state;
    Authorization m_authorization = Authorization::allowedAlways;
    QList<MemoryBluetoothCentralManager*> m_managers;
    QHash<QUuid, std::shared_ptr<MemoryBluetoothPeripheral>> m_peripherals;
    QList<MemoryBluetoothPeripheralManager*> m_peripheralManagers;
    QHash<QUuid, std::shared_ptr<MemoryBluetoothCentral>> m_centrals;
    QHash<QString, BluetoothPeripheralRestoration> m_restorations;
    std::optional<BluetoothError> m_addServiceError;
    quint64 m_lastRequestId = 0;
    int m_connectionAttempts = 0;
    QList<QUuid> m_retrievedIdentifiers;
};

} // namespace quillmar::platform
