#pragma once

#include <functional>

#include <QHash>
#include <QMap>
#include <QSet>

#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar::platform {

// A peripheral on the simulated radio. Tests and demo mode script its name, whether a connection
// to it succeeds, and its GATT table, whose handlers play the device's side of reads and writes (a
// handler throws `BluetoothError` for an error answer). Every GATT answer comes from the event loop.
class MemoryBluetoothPeripheral : public BluetoothPeripheral {
    Q_OBJECT

public:
    struct Characteristic {
        std::function<QByteArray()> read;
        std::function<void(const QByteArray&)> write;
    };
    // Service → characteristic → handlers.
    using GattTable = QMap<QUuid, QMap<QUuid, Characteristic>>;

    explicit MemoryBluetoothPeripheral(
        QUuid identifier = QUuid::createUuid(), std::optional<QString> name = std::nullopt, QObject* parent = nullptr);

    QUuid identifier() const override { return m_identifier; }
    std::optional<QString> name() const override { return m_name; }
    LinkState state() const override { return m_state; }

    void discoverServices(const QList<QUuid>& services) override;
    QList<QUuid> services() const override { return m_discoveredServices; }
    void discoverCharacteristics(const QList<QUuid>& characteristics, const QUuid& service) override;
    QList<QUuid> characteristics(const QUuid& service) const override
    {
        return m_discoveredCharacteristics.value(service);
    }
    void readValue(const QUuid& service, const QUuid& characteristic) override;
    void writeValue(const QByteArray& value, const QUuid& service, const QUuid& characteristic) override;
    void setNotifyValue(bool enabled, const QUuid& service, const QUuid& characteristic) override;
    void readRssi() override;

    // The device notifies a new value; it reaches the delegate only while subscribed.
    void notify(const QUuid& service, const QUuid& characteristic, const QByteArray& value);
    bool isNotifying(const QUuid& service, const QUuid& characteristic) const
    {
        return m_notifying.contains({ service, characteristic });
    }
    // The device drops `services` from its table (and may bring them back): the client hears it.
    void invalidateServices(const QList<QUuid>& services);
    // Whether the GATT table holds one of `services`.
    bool offersAny(const QList<QUuid>& services) const;
    void setRssi(int rssi) { m_rssi = rssi; }
    // The error the next signal readings fail with; nothing lets them succeed.
    void setRssiError(std::optional<BluetoothError> error) { m_rssiError = std::move(error); }
    int rssiReads() const { return m_rssiReads; }

    void setName(std::optional<QString> name);
    // The link as the radio moves it; leaving `connected` forgets what was discovered.
    void setState(LinkState state);
    void setGattTable(GattTable table) { m_gatt = std::move(table); }
    // Makes a characteristic of the table notify: `subscribed` hears each switch on or off (it throws
    // `BluetoothError` for an error answer). A characteristic without one refuses subscriptions.
    void setSubscriptionHandler(const QUuid& service, const QUuid& characteristic, std::function<void(bool)> subscribed)
    {
        m_subscriptionHandlers.insert({ service, characteristic }, std::move(subscribed));
    }
    // The error the next connections fail with; nothing lets them succeed.
    void setConnectionError(std::optional<BluetoothError> error) { m_connectionError = std::move(error); }
    const std::optional<BluetoothError>& connectionError() const { return m_connectionError; }
    // Out of reach, a connection asked for neither completes nor fails: it waits until it is cancelled,
    // as a link to a device that has gone away does.
    void setOutOfReach(bool outOfReach) { m_outOfReach = outOfReach; }
    bool isOutOfReach() const { return m_outOfReach; }
    enum class Discovery { services, characteristics };
    // The error the next discoveries of `kind` fail with, as a device that answers them with an error;
    // nothing lets them succeed.
    void setDiscoveryError(Discovery kind, std::optional<BluetoothError> error)
    {
        (kind == Discovery::services ? m_serviceDiscoveryError : m_characteristicDiscoveryError) = std::move(error);
    }

private:
    // Runs `answer` from the event loop, unless the peripheral is gone by then.
    void later(std::function<void()> answer);
    std::optional<BluetoothError> notConnected() const;
    const Characteristic* find(const QUuid& service, const QUuid& characteristic) const;

    QUuid m_identifier;
    std::optional<QString> m_name;
    LinkState m_state = LinkState::disconnected;
    GattTable m_gatt;
    std::optional<BluetoothError> m_connectionError;
    bool m_outOfReach = false;
    std::optional<BluetoothError> m_serviceDiscoveryError;
    std::optional<BluetoothError> m_characteristicDiscoveryError;
    QList<QUuid> m_discoveredServices;
    QMap<QUuid, QList<QUuid>> m_discoveredCharacteristics;
    QHash<std::pair<QUuid, QUuid>, std::function<void(bool)>> m_subscriptionHandlers;
    QSet<std::pair<QUuid, QUuid>> m_notifying;
    int m_rssi = -60;
    std::optional<BluetoothError> m_rssiError;
    int m_rssiReads = 0;
};

} // namespace quillmar::platform
