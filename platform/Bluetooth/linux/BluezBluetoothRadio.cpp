#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QLoggingCategory>

#include "platform/Bluetooth/BluetoothCentralManager.h"
#include "platform/Bluetooth/BluetoothPeripheralManager.h"
#include "platform/Bluetooth/linux/BluezCentralManager.h"
#include "platform/Bluetooth/linux/BluezPairingAgent.h"
#include "platform/Bluetooth/linux/BluezPeripheral.h"
#include "platform/Bluetooth/linux/BluezPeripheralManager.h"

Q_DECLARE_LOGGING_CATEGORY(lcBluetoothRadio)

namespace quillmar::platform {

namespace {

const QString kRadioService = QStringLiteral("org.bluez");
const QString kRadioObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kRadioProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kRadioAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kRadioDevice = QStringLiteral("org.bluez.Device1");
const QString kRadioGattService = QStringLiteral("org.bluez.GattService1");

// Fixed, so a device keeps its identifier across runs of the program.
const QUuid kRadioPeripheralNamespace(QStringLiteral("{6c1f4d0e-3b7a-4f52-9a43-0d2f5b8e7c11}"));

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<BluezInterfaces>();
        qDBusRegisterMetaType<BluezManagedObjects>();
        return true;
    }();
    Q_UNUSED(registered);
}

// A variant holding an a{?v} map as D-Bus sent it: each key with its byte-array value.
template <typename Key> QList<std::pair<Key, QByteArray>> byteMap(const QVariant& value)
{
    QList<std::pair<Key, QByteArray>> entries;
    if (!value.canConvert<QDBusArgument>()) {
        return entries;
    }
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::MapType) {
        return entries;
    }
    argument.beginMap();
    while (!argument.atEnd()) {
        Key key {};
        QDBusVariant entry;
        argument.beginMapEntry();
        argument >> key >> entry;
        argument.endMapEntry();
        entries.append({ key, entry.variant().toByteArray() });
    }
    argument.endMap();
    return entries;
}

} // namespace

BluezBluetoothRadio::BluezBluetoothRadio(QDBusConnection bus, QObject* parent, RssiReader rssiReader)
    : BluetoothRadio(parent)
    , m_bus(std::move(bus))
    , m_watcher(new QDBusServiceWatcher(kRadioService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this))
    , m_rssiReader(std::move(rssiReader))
{
    registerTypes();
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &BluezBluetoothRadio::onServiceOwnerChanged);
    m_bus.connect(kRadioService, QStringLiteral("/"), kRadioObjectManager, QStringLiteral("InterfacesAdded"), this,
        SLOT(onInterfacesAdded(QDBusObjectPath, quillmar::platform::BluezInterfaces)));
    m_bus.connect(kRadioService, QStringLiteral("/"), kRadioObjectManager, QStringLiteral("InterfacesRemoved"), this,
        SLOT(onInterfacesRemoved(QDBusObjectPath, QStringList)));
    m_bus.connect(kRadioService, QString(), kRadioProperties, QStringLiteral("PropertiesChanged"), this,
        SLOT(onPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    m_restart.setInterval(DiscoveryRestart);
    connect(&m_restart, &QTimer::timeout, this, [this] {
        stopDiscovery();
        startDiscovery();
    });
    refresh();
}

BluezBluetoothRadio::~BluezBluetoothRadio()
{
    if (m_discovering) {
        stopDiscovery();
    }
}

std::unique_ptr<BluetoothCentralManager> BluezBluetoothRadio::makeCentralManager(
    BluetoothCentralManagerDelegate& delegate)
{
    return std::make_unique<BluezCentralManager>(*this, delegate);
}

std::unique_ptr<BluetoothPeripheralManager> BluezBluetoothRadio::makePeripheralManager(
    BluetoothPeripheralManagerDelegate& delegate, const BluetoothPeripheralManagerOptions&)
{
    // BlueZ keeps nothing for a program started again: the restoration identifier has no use here.
    return std::make_unique<BluezPeripheralManager>(*this, m_bus, delegate);
}

QUuid BluezBluetoothRadio::identifierAt(const QString& devicePath) const
{
    return identifierOf(m_devices.value(devicePath));
}

void BluezBluetoothRadio::setState(State state)
{
    if (state == m_state) {
        return;
    }
    m_state = state;
    if (state != State::poweredOn) {
        m_discovering = false;
        m_restart.stop();
    }
    Q_EMIT stateChanged(state);
    if (state == State::poweredOn) {
        scanningChanged();
    }
}

void BluezBluetoothRadio::refresh()
{
    const quint64 generation = ++m_generation;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        kRadioService, QStringLiteral("/"), kRadioObjectManager, QStringLiteral("GetManagedObjects"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (generation != m_generation) {
            return;
        }
        const QDBusPendingReply<BluezManagedObjects> reply = *finished;
        if (reply.isError()) {
            const QString error = reply.error().name();
            if (error == u"org.freedesktop.DBus.Error.AccessDenied") {
                qCWarning(lcBluetoothRadio) << "Bluetooth: BlueZ refused us:" << reply.error().message();
                m_authorization = Authorization::denied;
                setState(State::unauthorized);
            } else {
                qCInfo(lcBluetoothRadio) << "Bluetooth: no BlueZ on the bus (" << error << "); unsupported";
                setState(State::unsupported);
            }
            return;
        }
        m_authorization = Authorization::allowedAlways;
        const BluezManagedObjects objects = reply.value();
        m_adapterPath.clear();
        bool powered = false;
        for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
            if (object->contains(kRadioAdapter)) {
                m_adapterPath = object.key().path();
                const QVariantMap adapter = object->value(kRadioAdapter);
                m_adapterAddress = adapter.value(QStringLiteral("Address")).toString();
                powered = adapter.value(QStringLiteral("Powered")).toBool();
                qCInfo(lcBluetoothRadio) << "Bluetooth: adapter" << m_adapterPath << m_adapterAddress;
                break;
            }
        }
        // Devices BlueZ remembers from earlier are known, not heard: they are no reports. A device this
        // radio met before takes on what this BlueZ says of it (a BlueZ started anew may hold no link).
        // They are listed before the state is told, so that a manager told of the power-on finds them.
        m_devices.clear();
        for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
            if (object->contains(kRadioDevice)) {
                QVariantMap device = object->value(kRadioDevice);
                device.remove(QStringLiteral("RSSI"));
                m_devices.insert(object.key().path(), device);
                if (const auto peripheral = m_peripherals.value(object.key().path())) {
                    peripheral->update(device);
                }
            }
        }
        if (m_adapterPath.isEmpty()) {
            qCInfo(lcBluetoothRadio) << "Bluetooth: BlueZ has no adapter; unsupported";
            setState(State::unsupported);
        } else {
            setState(powered ? State::poweredOn : State::poweredOff);
        }
    });
}

void BluezBluetoothRadio::onServiceOwnerChanged(const QString&, const QString& oldOwner, const QString& newOwner)
{
    // A restarted BlueZ may take the name straight from the old one, with no moment without an owner
    // (the watcher's registered and unregistered signals stay silent then). Whatever the old one knew
    // is gone with it, discovery included, so every owner change is a restart: resetting, then read anew.
    if (!oldOwner.isEmpty()) {
        qCInfo(lcBluetoothRadio) << "Bluetooth: BlueZ at" << oldOwner << "is gone; resetting";
        ++m_generation;
        m_adapterPath.clear();
        m_devices.clear();
        setState(State::resetting);
        // Every link went with the BlueZ that carried it. Each peripheral reads disconnected, and the
        // manager that held its link hears of the end with the radio already down: a link that goes
        // with the radio is no departure of the device, and the next BlueZ is asked for a new one.
        const auto peripherals = m_peripherals;
        for (const std::shared_ptr<BluezPeripheral>& peripheral : peripherals) {
            peripheral->bluezGone();
        }
    }
    if (!newOwner.isEmpty()) {
        refresh();
    }
}

void BluezBluetoothRadio::onInterfacesAdded(const QDBusObjectPath& path, const BluezInterfaces& interfaces)
{
    if (interfaces.contains(kRadioAdapter) && m_adapterPath.isEmpty()) {
        refresh();
        return;
    }
    if (interfaces.contains(kRadioDevice)) {
        m_devices.insert(path.path(), interfaces.value(kRadioDevice));
        if (const auto peripheral = m_peripherals.value(path.path())) {
            peripheral->update(interfaces.value(kRadioDevice));
        }
        if (m_discovering) {
            report(path.path());
        }
    }
    if (interfaces.contains(kRadioGattService)) {
        const QString device
            = interfaces.value(kRadioGattService).value(QStringLiteral("Device")).value<QDBusObjectPath>().path();
        if (const auto peripheral = m_peripherals.value(device)) {
            peripheral->gattServiceAdded();
        }
    }
}

void BluezBluetoothRadio::onInterfacesRemoved(const QDBusObjectPath& path, const QStringList& interfaces)
{
    if (interfaces.contains(kRadioAdapter) && path.path() == m_adapterPath) {
        refresh();
    } else if (interfaces.contains(kRadioDevice)) {
        m_devices.remove(path.path());
    } else if (interfaces.contains(kRadioGattService)) {
        // A service's object lives under its device's.
        const QString device = path.path().section(u'/', 0, -2);
        if (const auto peripheral = m_peripherals.value(device)) {
            peripheral->gattServiceRemoved(path.path());
        }
    }
}

void BluezBluetoothRadio::onPropertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList& invalidated, const QDBusMessage& message)
{
    const QString path = message.path();
    if (interface == kRadioAdapter && path == m_adapterPath) {
        const auto powered = changed.constFind(QStringLiteral("Powered"));
        if (powered != changed.constEnd()) {
            setState(powered->toBool() ? State::poweredOn : State::poweredOff);
        }
        return;
    }
    if (interface != kRadioDevice) {
        return;
    }
    QVariantMap& device = m_devices[path];
    for (auto entry = changed.cbegin(); entry != changed.cend(); ++entry) {
        device.insert(entry.key(), entry.value());
    }
    for (const QString& name : invalidated) {
        device.remove(name);
    }
    if (const auto peripheral = m_peripherals.value(path)) {
        peripheral->update(changed);
    }
    static const QStringList Heard
        = { QStringLiteral("RSSI"), QStringLiteral("ManufacturerData"), QStringLiteral("ServiceData") };
    const bool heard
        = std::any_of(Heard.cbegin(), Heard.cend(), [&changed](const QString& name) { return changed.contains(name); });
    if (m_discovering && heard && device.contains(QStringLiteral("RSSI"))) {
        report(path);
    }
    // A device that connected to this computer by itself (a phone opening it as a lock) is in range,
    // though no discovery heard it; a link a manager asked for is that manager's own news.
    const auto connected = changed.constFind(QStringLiteral("Connected"));
    if (connected != changed.constEnd() && connected->toBool()) {
        const std::shared_ptr<BluezPeripheral> peripheral = peripheralAt(path);
        const QList<BluezCentralManager*> managers = m_managers;
        for (BluezCentralManager* manager : managers) {
            if (m_managers.contains(manager)) {
                manager->seen(peripheral);
            }
        }
    }
}

std::optional<BluetoothAdvertisement> BluezBluetoothRadio::advertisementFrom(const QVariantMap& device)
{
    const auto rssi = device.constFind(QStringLiteral("RSSI"));
    if (rssi == device.constEnd()) {
        return std::nullopt;
    }
    BluetoothAdvertisement advertisement;
    const auto name = device.constFind(QStringLiteral("Name"));
    if (name != device.constEnd()) {
        advertisement.localName = name->toString();
    }
    const auto manufacturer = byteMap<quint16>(device.value(QStringLiteral("ManufacturerData")));
    if (!manufacturer.isEmpty()) {
        // The company id goes back in front, in its on-air (little-endian) order.
        const auto& [company, bytes] = manufacturer.first();
        QByteArray data;
        data.append(char(company & 0xFF)).append(char(company >> 8)).append(bytes);
        advertisement.manufacturerData = data;
    }
    for (const auto& [uuid, bytes] : byteMap<QString>(device.value(QStringLiteral("ServiceData")))) {
        advertisement.serviceData.insert(QUuid(uuid), bytes);
    }
    for (const QString& uuid : device.value(QStringLiteral("UUIDs")).toStringList()) {
        advertisement.serviceUuids.append(QUuid(uuid));
    }
    return advertisement;
}

void BluezBluetoothRadio::report(const QString& path)
{
    const QVariantMap device = m_devices.value(path);
    const std::optional<BluetoothAdvertisement> advertisement = advertisementFrom(device);
    if (!advertisement) {
        return;
    }
    const int rssi = device.value(QStringLiteral("RSSI")).toInt();
    const std::shared_ptr<BluezPeripheral> peripheral = peripheralAt(path);
    qCDebug(lcBluetoothRadio) << "Bluetooth: report" << peripheral->identifier() << rssi
                              << (advertisement->manufacturerData
                                         ? QStringLiteral("company %1, %2 bytes")
                                               .arg(quint8(advertisement->manufacturerData->at(0))
                                                   | quint8(advertisement->manufacturerData->at(1)) << 8)
                                               .arg(advertisement->manufacturerData->size())
                                         : QStringLiteral("no manufacturer data"));
    const QList<BluezCentralManager*> managers = m_managers;
    for (BluezCentralManager* manager : managers) {
        if (m_managers.contains(manager)) {
            manager->report(peripheral, *advertisement, rssi);
        }
    }
}

std::shared_ptr<BluezPeripheral> BluezBluetoothRadio::peripheralAt(const QString& path)
{
    std::shared_ptr<BluezPeripheral>& entry = m_peripherals[path];
    if (!entry) {
        const QVariantMap device = m_devices.value(path);
        entry = std::make_shared<BluezPeripheral>(m_bus, path, identifierOf(device), device, m_rssiReader);
    }
    return entry;
}

QUuid BluezBluetoothRadio::identifierOf(const QVariantMap& device) const
{
    const QString address = device.value(QStringLiteral("Address")).toString();
    const QString type = device.value(QStringLiteral("AddressType")).toString();
    return QUuid::createUuidV5(
        kRadioPeripheralNamespace, QString(m_adapterAddress + u'/' + address + u'/' + type).toUtf8());
}

void BluezBluetoothRadio::reattach(
    const std::shared_ptr<BluezPeripheral>& peripheral, QObject* context, std::function<void()> done)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kRadioService, peripheral->path(), kRadioProperties, QStringLiteral("GetAll"));
    call.setArguments({ kRadioDevice });
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), context);
    connect(watcher, &QDBusPendingCallWatcher::finished, context,
        [this, peripheral, done = std::move(done)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *finished;
            if (reply.isValid()) {
                QVariantMap& device = m_devices[peripheral->path()];
                const QVariantMap properties = reply.value();
                for (auto entry = properties.cbegin(); entry != properties.cend(); ++entry) {
                    device.insert(entry.key(), entry.value());
                }
                peripheral->update(properties);
                peripheral->setIdentifier(identifierOf(device));
            }
            done();
        });
}

BluezPairingAgent& BluezBluetoothRadio::pairingAgent()
{
    if (!m_agent) {
        m_agent = std::make_unique<BluezPairingAgent>(m_bus);
    }
    return *m_agent;
}

void BluezBluetoothRadio::callAdapter(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kRadioService, m_adapterPath, kRadioAdapter, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [method](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (finished->isError()) {
            qCWarning(lcBluetoothRadio) << "Bluetooth:" << method << "failed:" << finished->error().message();
        }
    });
}

void BluezBluetoothRadio::scanningChanged()
{
    const bool wanted = m_state == State::poweredOn
        && std::any_of(m_managers.cbegin(), m_managers.cend(), [](auto* manager) { return manager->isScanning(); });
    if (wanted && !m_discovering) {
        startDiscovery();
        m_restart.start();
    } else if (!wanted && m_discovering) {
        stopDiscovery();
        m_restart.stop();
    }
}

void BluezBluetoothRadio::startDiscovery()
{
    if (m_adapterPath.isEmpty()) {
        return;
    }
    // Without a filter BlueZ signals only RSSI changes of 8 dBm or more; with DuplicateData every report.
    const QVariantMap filter { { QStringLiteral("Transport"), QStringLiteral("le") },
        { QStringLiteral("DuplicateData"), true } };
    callAdapter(QStringLiteral("SetDiscoveryFilter"), { filter });
    callAdapter(QStringLiteral("StartDiscovery"));
    m_discovering = true;
}

void BluezBluetoothRadio::stopDiscovery()
{
    m_discovering = false;
    if (!m_adapterPath.isEmpty()) {
        callAdapter(QStringLiteral("StopDiscovery"));
    }
}

} // namespace quillmar::platform
