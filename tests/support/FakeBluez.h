#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QDBusVirtualObject>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"

namespace quillmar::test {

// BlueZ as the backend sees it, written from BlueZ's D-Bus API: owns "org.bluez" on a bus of the
// test's, lists an adapter and devices through ObjectManager, takes the adapter's discovery calls,
// signals advertisements as BlueZ does (PropertiesChanged of RSSI, ManufacturerData and ServiceData),
// and serves each device's GATT table (the same table the simulated radio's peripherals use) once
// a connection has resolved its services.
class FakeBluez : public QDBusVirtualObject {
    Q_OBJECT

public:
    struct DeviceDescription {
        QString address;
        QString addressType = QStringLiteral("random");
        std::optional<QString> name;
        // The service UUIDs it advertises.
        QStringList uuids;
        platform::MemoryBluetoothPeripheral::GattTable gatt;
        // The D-Bus error a Connect answers with ("org.bluez.Error.Failed"), and its text.
        QString connectError;
        QString connectErrorText;
        // Resolve services only when the test says so.
        bool holdServicesResolved = false;
        // Connect is answered only when the test says so (`releaseConnects`): the time a link takes to
        // come up.
        bool holdConnect = false;
        // Whether it has bonded with this computer (Paired); Pair bonds it while the caller has an agent
        // registered, or fails with `pairError` when one is given.
        bool paired = false;
        QString pairError;
        // The address it shows once bonded (its identity address), when it advertised a private one.
        QString identityAddress;
        // Told when a central connects (true) and when the link goes (false).
        std::function<void(bool connected)> connectionChanged;
        // Told when a central switches a characteristic's notifications on or off; with it, every
        // characteristic of the device offers notifications.
        std::function<void(const QUuid& service, const QUuid& characteristic, bool on)> subscriptionChanged;
    };

    explicit FakeBluez(QDBusConnection bus, QObject* parent = nullptr);
    ~FakeBluez() override;

    // Takes "org.bluez" and serves; `release` gives the name up, a Connect still held answered by the
    // bus as when bluetoothd exits. With `queue`, while another holds the name it waits in the bus's
    // queue and takes the name straight from that one when it lets go.
    bool start(bool queue = false);
    void release();
    // Every call is answered with AccessDenied.
    void setDenyAll(bool deny) { m_denyAll = deny; }

    void addAdapter(bool powered, const QString& address = QStringLiteral("00:11:22:33:44:55"));
    // Switched off, every link goes first, as the kernel ends them; while off, Connect is refused.
    void setPowered(bool powered);
    // A device BlueZ remembers; `signal` announces it with InterfacesAdded as a new discovery does.
    QString addDevice(const DeviceDescription& device, bool signal = false, std::optional<int> rssi = std::nullopt);
    // One advertisement: the properties change as BlueZ reports them.
    void advertise(const QString& device, int rssi, const std::optional<QByteArray>& manufacturerData = std::nullopt,
        quint16 companyId = 372);
    // BlueZ drops RSSI when a discovery stops.
    void invalidateRssi(const QString& device);
    void resolveServices(const QString& device);
    // The GATT table the device serves from its next connection on.
    void setGatt(const QString& device, platform::MemoryBluetoothPeripheral::GattTable gatt);
    // The device changed its table while a link is up (as a Service Changed indication tells BlueZ):
    // the objects of the new table replace the old ones on that link.
    void refreshGatt(const QString& device);
    // Connect fails with this D-Bus error from now on (a device out of reach); an empty name lets it connect.
    void setConnectError(const QString& device, const QString& name, const QString& text = {});
    void setHoldConnect(const QString& device, bool hold);
    // The Connect calls to the device that wait for an answer.
    int heldConnects(const QString& device) const { return int(m_heldConnects.value(device).size()); }
    // Answers the held Connect calls as Connect would be answered now.
    void releaseConnects(const QString& device);
    void setSubscriptionChanged(
        const QString& device, std::function<void(const QUuid& service, const QUuid& characteristic, bool on)> changed);
    // The device drops the link.
    void dropConnection(const QString& device);
    bool connected(const QString& device) const;
    // The device notifies a characteristic's new value, heard only while StartNotify holds.
    void notify(const QString& device, const QUuid& service, const QUuid& characteristic, const QByteArray& value);
    // The signal of the link to the device with `address`, as the kernel would read it; a radio
    // under test reads it through `linkRssi` or `rssiReader`, from any thread.
    void setLinkRssi(const QString& address, int rssi);
    int linkRssi(const QString& adapterPath, const QString& address) const;
    // A reader for a radio under test. It shares the links' table with this fake, so a read that a
    // worker thread is still making when the test has dropped the fake stays safe.
    std::function<int(const QString& adapterPath, const QString& address)> rssiReader() const;

    bool discovering() const { return m_discovering; }
    int filterCalls() const { return m_filterCalls; }
    int startDiscoveryCalls() const { return m_startDiscoveryCalls; }
    QVariantMap lastFilter() const { return m_lastFilter; }
    QStringList calls() const { return m_calls; }
    // Registered agents: the caller's unique name → (agent path, capability).
    QHash<QString, std::pair<QString, QString>> agents() const { return m_agents; }

    // This computer as a peripheral: the GATT application and the advertisement registered with the
    // adapter, read back from their owner as bluetoothd does, and centrals (known devices) talking to
    // the application. Like BlueZ, the fake refuses a device that has not bonded on an "encrypt-"
    // characteristic (0x0F, a write without response dropped unseen).
    struct CentralAnswer {
        int att = 0;
        QByteArray value;
    };
    // The registered application's objects; empty when none is registered.
    const platform::BluezManagedObjects& application() const { return m_application; }
    int applicationRegistrations() const { return m_applicationRegistrations; }
    // The registered advertisement's properties; empty when none is registered.
    const QVariantMap& advertisement() const { return m_advertisement; }
    // The device opens a link to this computer as a central: the device is connected and, as BlueZ
    // does on any link, its services are resolved (unless held).
    void connectCentral(const QString& device);
    // Each returns the request's number for `centralAnswer`; a write without response is never answered.
    int centralRead(const QString& device, const QUuid& characteristic, int mtu = 185, int offset = 0);
    int centralWrite(const QString& device, const QUuid& characteristic, const QByteArray& value,
        bool withResponse = true, int mtu = 185);
    void centralStartNotify(const QUuid& characteristic);
    std::optional<CentralAnswer> centralAnswer(int request) const { return m_centralAnswers.value(request); }
    // What the application notified, in order: characteristic and value.
    const QList<std::pair<QUuid, QByteArray>>& notifications() const { return m_notifications; }
    // The ATT result BlueZ 5.66 makes of an application's error reply.
    static int attCodeOf(const QString& errorName, bool reading);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

Q_SIGNALS:
    // The application notified a value; every central that switched notifications on hears it.
    void applicationNotified(const QUuid& characteristic, const QByteArray& value);

private Q_SLOTS:
    void onApplicationPropertiesChanged(const QString& interface, const QVariantMap& changed,
        const QStringList& invalidated, const QDBusMessage& message);

private:
    struct Object {
        QMap<QString, QVariantMap> interfaces;
    };
    struct Gatt {
        QString device;
        QUuid service;
        QUuid characteristic;
    };

    void emitPropertiesChanged(
        const QString& path, const QString& interface, const QVariantMap& changed, const QStringList& invalidated = {});
    void addGattObjects(const QString& device);
    void removeGattObjects(const QString& device);
    QDBusMessage answer(const QDBusMessage& message);
    QDBusMessage answerConnect(const QDBusMessage& message);
    bool answerPeripheralRole(const QDBusMessage& message);
    // The application's characteristic object of that UUID, with its flags; empty when none.
    std::pair<QString, QStringList> applicationCharacteristic(const QUuid& characteristic) const;
    int callApplication(const QString& device, const QUuid& characteristic, const QString& member,
        const QVariantList& arguments, bool reading, bool withResponse);

    QDBusConnection m_bus;
    bool m_denyAll = false;
    QString m_adapter;
    QMap<QString, Object> m_objects;
    QMap<QString, DeviceDescription> m_devices;
    QHash<QString, QList<QDBusMessage>> m_heldConnects;
    QMap<QString, Gatt> m_characteristics;
    bool m_discovering = false;
    int m_filterCalls = 0;
    int m_startDiscoveryCalls = 0;
    QVariantMap m_lastFilter;
    QStringList m_calls;
    QSet<QString> m_notifying;
    QHash<QString, std::pair<QString, QString>> m_agents;
    QString m_applicationOwner;
    QString m_applicationPath;
    platform::BluezManagedObjects m_application;
    int m_applicationRegistrations = 0;
    QVariantMap m_advertisement;
    QHash<int, std::optional<CentralAnswer>> m_centralAnswers;
    int m_lastCentralRequest = 0;
    QList<std::pair<QUuid, QByteArray>> m_notifications;
    struct LinkRssi {
        QMutex lock;
        QHash<QString, int> byAddress;
        int read(const QString& address);
    };
    std::shared_ptr<LinkRssi> m_linkRssi = std::make_shared<LinkRssi>();
};

} // namespace quillmar::test
