#pragma once

#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QSet>

#include "platform/Bluetooth/BluetoothCentral.h"
#include "platform/Bluetooth/BluetoothPeripheralManager.h"

namespace quillmar::platform {

class BluezBluetoothRadio;

// A central connected to this computer through BlueZ, known by its Device1 object.
class BluezCentral : public BluetoothCentral {
    Q_OBJECT

public:
    BluezCentral(QString path, QUuid identifier)
        : m_path(std::move(path))
        , m_identifier(identifier)
    {
    }

    QUuid identifier() const override { return m_identifier; }
    int maximumUpdateValueLength() const override { return m_mtu - 3; }
    const QString& path() const { return m_path; }
    void setMtu(int mtu) { m_mtu = mtu; }

private:
    QString m_path;
    QUuid m_identifier;
    // BlueZ tells the link's MTU with each request; until then the smallest there is.
    int m_mtu = 23;
};

// The peripheral role through BlueZ: the services are a GATT application (an ObjectManager with
// GattService1 and GattCharacteristic1 objects) registered with the adapter's GattManager1, the
// advertisement an LEAdvertisement1 registered with its LEAdvertisingManager1. Reads and writes
// reach the delegate as requests whose D-Bus replies wait for `respond`.
//
// What BlueZ 5.66 allows shapes the rest: StartNotify names no central, so a central counts as
// subscribed from its first request after notifications were switched on, and unsubscribed when it
// disconnects; a notification reaches every subscriber, so it is refused (never cut) when
// longer than the smallest MTU of them allows; an application cannot answer ATT 0x05, 0x0F or 0x11,
// so those go out as 0x0E (BlueZ itself answers 0x0F where an encrypted link is required). BlueZ
// keeps nothing for a restarted program: there is no restoration.
class BluezPeripheralManager : public QDBusVirtualObject, public BluetoothPeripheralManager {
    Q_OBJECT

public:
    BluezPeripheralManager(
        BluezBluetoothRadio& radio, QDBusConnection bus, BluetoothPeripheralManagerDelegate& delegate);
    ~BluezPeripheralManager() override;

    BluetoothRadio::State state() const override;
    void addService(const BluetoothGattService& service) override;
    void removeService(const QUuid& service) override;
    void removeAllServices() override;
    void startAdvertising(const BluetoothAdvertisingData& data) override;
    void stopAdvertising() override;
    bool isAdvertising() const override { return m_advertising.has_value(); }
    void respond(const BluetoothAttRequest& request, int result, const QByteArray& value = {}) override;
    bool updateValue(const QByteArray& value, const QUuid& service, const QUuid& characteristic,
        const std::optional<QList<std::shared_ptr<BluetoothCentral>>>& centrals = std::nullopt) override;
    void setBondsConnectedCentrals(bool bonds) override { m_bonds = bonds; }

    // The application's and the advertisement's object paths.
    const QString& applicationPath() const { return m_root; }
    QString advertisementPath() const { return m_root + QStringLiteral("/advertisement"); }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // The D-Bus error BlueZ turns into the ATT result; 0x05, 0x0F and 0x11 become 0x0E.
    static std::pair<QString, QString> errorFor(int attResult);

private Q_SLOTS:
    void onDevicePropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
        const QDBusMessage& message);

private:
    struct Characteristic {
        QUuid service;
        BluetoothGattCharacteristic characteristic;
    };

    void radioStateChanged(BluetoothRadio::State state);
    void scheduleRegistration();
    void registerApplication();
    void registerAdvertisement();
    void registerWaitingAdvertisement();
    QDBusMessage managedObjects(const QDBusMessage& message) const;
    void handleRequest(const QDBusMessage& message, const QString& path, BluetoothAttRequest::Kind kind);
    std::shared_ptr<BluezCentral> centralAt(const QString& devicePath);
    void dropCentral(const QString& devicePath);
    QString characteristicPath(const QUuid& service, const QUuid& characteristic) const;

    BluezBluetoothRadio& m_radio;
    QDBusConnection m_bus;
    BluetoothPeripheralManagerDelegate& m_delegate;
    QString m_root;
    QList<BluetoothGattService> m_services;
    // Object path → what it serves, rebuilt with every registration.
    QHash<QString, Characteristic> m_characteristics;
    // Services added since the last registration, told its outcome.
    QList<QUuid> m_unconfirmed;
    bool m_registrationQueued = false;
    bool m_registered = false;
    // Application registrations sent and not answered yet.
    int m_registrationsPending = 0;
    std::optional<BluetoothAdvertisingData> m_advertising;
    bool m_advertisementRegistered = false;
    // An advertisement held back until the application's registration is answered.
    bool m_advertisementWaiting = false;
    // Characteristic paths on which BlueZ holds StartNotify.
    QSet<QString> m_notifying;
    // Device path → the handle and the characteristics it counts as subscribed to this connection.
    QHash<QString, std::shared_ptr<BluezCentral>> m_centrals;
    QHash<QString, QSet<QString>> m_subscriptions;
    QHash<quint64, QDBusMessage> m_pending;
    bool m_bonds = false;
    // Devices asked to bond during their present connection.
    QSet<QString> m_bondsTried;
    quint64 m_lastRequestId = 0;
};

} // namespace quillmar::platform
