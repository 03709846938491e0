#pragma once

#include <optional>

#include <QHash>
#include <QObject>
#include <QSet>

#include "platform/Bluetooth/BluetoothPeripheralManager.h"
#include "platform/Bluetooth/memory/MemoryBluetoothCentral.h"

namespace quillmar::platform {

class MemoryBluetoothRadio;

// A peripheral manager of the simulated radio. Its services, advertisement and subscriptions are
// what the radio's scripted centrals see; every report to the delegate comes from the event loop.
class MemoryBluetoothPeripheralManager : public QObject, public BluetoothPeripheralManager {
    Q_OBJECT

public:
    MemoryBluetoothPeripheralManager(MemoryBluetoothRadio& radio, BluetoothPeripheralManagerDelegate& delegate,
        std::optional<BluetoothPeripheralRestoration> restoration);
    ~MemoryBluetoothPeripheralManager() override;

    BluetoothRadio::State state() const override;
    void addService(const BluetoothGattService& service) override;
    void removeService(const QUuid& service) override;
    void removeAllServices() override { m_services.clear(); }
    void startAdvertising(const BluetoothAdvertisingData& data) override;
    void stopAdvertising() override { m_advertising.reset(); }
    bool isAdvertising() const override { return m_advertising.has_value(); }
    void respond(const BluetoothAttRequest& request, int result, const QByteArray& value = {}) override;
    bool updateValue(const QByteArray& value, const QUuid& service, const QUuid& characteristic,
        const std::optional<QList<std::shared_ptr<BluetoothCentral>>>& centrals = std::nullopt) override;

    const QList<BluetoothGattService>& services() const { return m_services; }
    const std::optional<BluetoothAdvertisingData>& advertising() const { return m_advertising; }

private:
    friend class MemoryBluetoothRadio;

    using CharacteristicKey = std::pair<QUuid, QUuid>;

    const BluetoothGattCharacteristic* find(const QUuid& service, const QUuid& characteristic) const;
    void reportState();
    // The radio left powered on: links, subscriptions, advertising and pending requests end; a reset
    // also loses the services.
    void poweredDown(BluetoothRadio::State state);
    void dropCentral(const QUuid& central);

    MemoryBluetoothRadio& m_radio;
    BluetoothPeripheralManagerDelegate& m_delegate;
    QList<BluetoothGattService> m_services;
    std::optional<BluetoothAdvertisingData> m_advertising;
    // Central → the characteristics it subscribed to.
    QHash<QUuid, QSet<CharacteristicKey>> m_subscriptions;
    // Requests handed to the delegate and not yet answered, with who waits for the answer.
    struct Pending {
        std::shared_ptr<MemoryBluetoothCentral> central;
        QUuid characteristic;
    };
    QHash<quint64, Pending> m_pending;
};

} // namespace quillmar::platform
