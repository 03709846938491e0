#pragma once

#include <functional>

#include <QDBusConnection>
#include <QHash>
#include <QVariantMap>

#include "platform/Bluetooth/BluetoothPeripheral.h"
#include "platform/Bluetooth/linux/HciRssiReader.h"

class QDBusError;

namespace quillmar::platform {

// A device BlueZ knows (org.bluez.Device1) as a peripheral, with its GATT client over
// GattService1 and GattCharacteristic1. Services are looked up once BlueZ has resolved them.
class BluezPeripheral : public BluetoothPeripheral {
    Q_OBJECT

public:
    BluezPeripheral(
        QDBusConnection bus, QString path, QUuid identifier, const QVariantMap& properties, RssiReader rssiReader = {});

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
    // BlueZ exchanges the MTU itself (up to 517) and shows it on the characteristic.
    std::optional<int> mtu(const QUuid& service, const QUuid& characteristic) const override;
    // Through the radio's reader, off the GUI thread (BlueZ has no D-Bus call for it).
    void readRssi() override;

    // Device1.Connect; `done` hears the outcome, from the event loop, while `context` lives.
    void connectDevice(QObject* context, std::function<void(std::optional<BluetoothError>)> done);
    void disconnectDevice();
    // Device1 properties that changed.
    void update(const QVariantMap& changed);
    // BlueZ left the bus: the link it carried is gone, and what it resolved of the device with it. A
    // Connect under way is left to its answer, which the bus gives when BlueZ goes.
    void bluezGone();
    const QString& path() const { return m_path; }
    bool isPaired() const { return m_paired; }
    // The identifier follows the device's address, which bonding may turn from a private one into
    // its identity address.
    void setIdentifier(const QUuid& identifier) { m_identifier = identifier; }

    // BlueZ added or removed one of the device's GATT service objects while the link is up, as the
    // device's Service Changed indication makes it do when the device's table changes. The delegate
    // hears a burst of such changes once, as a modification of the services.
    void gattServiceAdded();
    void gattServiceRemoved(const QString& servicePath);

    // BlueZ's error as ours: the ATT code when BlueZ names it.
    static BluetoothError errorFrom(const QDBusError& error);

private Q_SLOTS:
    void onCharacteristicChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
        const QDBusMessage& message);

private:
    void lookUpServices();
    void setState(LinkState state);
    void servicesModified();
    QString characteristicPath(const QUuid& service, const QUuid& characteristic) const;
    // Answers a GATT call from the event loop with its error when the link is down or `path` is
    // empty (the characteristic is not discovered); false when the call can go ahead.
    bool refuseUnusable(const QString& path, std::function<void(std::optional<BluetoothError>)> answer);

    QDBusConnection m_bus;
    QString m_path;
    QUuid m_identifier;
    std::optional<QString> m_name;
    QString m_address;
    QString m_adapterPath;
    RssiReader m_rssiReader;
    LinkState m_state = LinkState::disconnected;
    bool m_servicesResolved = false;
    bool m_paired = false;
    // A discovery asked for before BlueZ resolved the services waits for them.
    std::optional<QList<QUuid>> m_pendingDiscovery;
    // Service uuid → its object path; (service, characteristic) → characteristic path.
    QHash<QUuid, QString> m_servicePaths;
    QHash<QUuid, QHash<QUuid, QString>> m_characteristicPaths;
    QList<QUuid> m_discoveredServices;
    QHash<QUuid, QList<QUuid>> m_discoveredCharacteristics;
    // Characteristic path → the MTU BlueZ showed for it.
    QHash<QString, int> m_mtus;
    // Characteristic path → (service, characteristic) of the subscriptions switched on.
    QHash<QString, std::pair<QUuid, QUuid>> m_notifying;
    // A modification of the services waits for the rest of its burst; the services it took away.
    bool m_modificationQueued = false;
    QList<QUuid> m_invalidatedServices;
};

} // namespace quillmar::platform
