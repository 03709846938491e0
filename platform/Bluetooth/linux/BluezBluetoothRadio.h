#pragma once

#include <memory>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QHash>
#include <QList>
#include <QTimer>
#include <QVariantMap>

#include "platform/Bluetooth/BluetoothAdvertisement.h"
#include "platform/Bluetooth/BluetoothRadio.h"
#include "platform/Bluetooth/linux/HciRssiReader.h"

class QDBusServiceWatcher;
class QDBusMessage;

namespace quillmar::platform {

// What ObjectManager tells of one object: its interfaces and their properties; and of every object.
using BluezInterfaces = QMap<QString, QVariantMap>;
using BluezManagedObjects = QMap<QDBusObjectPath, BluezInterfaces>;

class BluezCentralManager;
class BluezPairingAgent;
class BluezPeripheral;

// The adapter through BlueZ ("org.bluez") on the given bus, normally the system bus. The first
// adapter BlueZ lists is ours. Without BlueZ or an adapter the radio reads as unsupported; when BlueZ
// refuses us (AccessDenied) as unauthorized, with authorization denied; when BlueZ leaves the bus as
// resetting until it is back. One discovery serves every scanning manager, with a filter that makes
// BlueZ signal every advertisement; each manager picks its own services out of the reports.
class BluezBluetoothRadio : public BluetoothRadio {
    Q_OBJECT

public:
    // How often a running discovery is restarted: some controllers drop an address's repeats
    // within one discovery, and a fob must be heard well within its 30 seconds of absence.
    static constexpr std::chrono::seconds DiscoveryRestart { 10 };

    // `rssiReader` reads a connected device's signal; the kernel's HCI socket unless a test gives one.
    explicit BluezBluetoothRadio(
        QDBusConnection bus, QObject* parent = nullptr, RssiReader rssiReader = readRssiOverHci);
    ~BluezBluetoothRadio() override;

    State state() const override { return m_state; }
    Authorization authorization() const override { return m_authorization; }
    std::unique_ptr<BluetoothCentralManager> makeCentralManager(BluetoothCentralManagerDelegate& delegate) override;
    std::unique_ptr<BluetoothPeripheralManager> makePeripheralManager(
        BluetoothPeripheralManagerDelegate& delegate, const BluetoothPeripheralManagerOptions& options) override;

    // The adapter's object path; empty without one.
    QString adapterPath() const { return m_adapterPath; }
    // The identifier of the device at `devicePath`, by the same rule as a peripheral's: from the
    // adapter's address and the device's Address and AddressType, never from the object path.
    QUuid identifierAt(const QString& devicePath) const;

    // Decodes one Device1 property set into a report; nothing without an RSSI. Public for the benchmark.
    static std::optional<BluetoothAdvertisement> advertisementFrom(const QVariantMap& device);

private Q_SLOTS:
    void onInterfacesAdded(const QDBusObjectPath& path, const quillmar::platform::BluezInterfaces& interfaces);
    void onInterfacesRemoved(const QDBusObjectPath& path, const QStringList& interfaces);
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated,
        const QDBusMessage& message);
    void onServiceOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);

private:
    friend class BluezCentralManager;
    friend class BluezPeripheralManager;

    void refresh();
    void setState(State state);
    void scanningChanged();
    void startDiscovery();
    void stopDiscovery();
    void report(const QString& path);
    std::shared_ptr<BluezPeripheral> peripheralAt(const QString& path);
    QUuid identifierOf(const QVariantMap& device) const;
    // Reads the device's properties anew (its address may have changed), then `done` from the event
    // loop while `context` lives.
    void reattach(const std::shared_ptr<BluezPeripheral>& peripheral, QObject* context, std::function<void()> done);
    BluezPairingAgent& pairingAgent();
    void callAdapter(const QString& method, const QVariantList& arguments = {});

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_watcher;
    State m_state = State::unknown;
    Authorization m_authorization = Authorization::allowedAlways;
    QString m_adapterPath;
    QString m_adapterAddress;
    bool m_discovering = false;
    // Bumped by each refresh, so that an older answer arriving late is ignored.
    quint64 m_generation = 0;
    QTimer m_restart;
    QList<BluezCentralManager*> m_managers;
    // Every Device1 property BlueZ told us, by object path, so a change can be reported whole.
    QHash<QString, QVariantMap> m_devices;
    QHash<QString, std::shared_ptr<BluezPeripheral>> m_peripherals;
    RssiReader m_rssiReader;
    // Made at the first bond.
    std::unique_ptr<BluezPairingAgent> m_agent;
};

} // namespace quillmar::platform

Q_DECLARE_METATYPE(quillmar::platform::BluezInterfaces)
Q_DECLARE_METATYPE(quillmar::platform::BluezManagedObjects)
