#pragma once

#include <functional>

#include <QMap>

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

    void setName(std::optional<QString> name);
    // The link as the radio moves it; leaving `connected` forgets what was discovered.
    void setState(LinkState state);
    void setGattTable(GattTable table) { m_gatt = std::move(table); }
    // The error the next connections fail with; nothing lets them succeed.
    void setConnectionError(std::optional<BluetoothError> error) { m_connectionError = std::move(error); }
    const std::optional<BluetoothError>& connectionError() const { return m_connectionError; }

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
    QList<QUuid> m_discoveredServices;
    QMap<QUuid, QList<QUuid>> m_discoveredCharacteristics;
};

} // namespace quillmar::platform
