#include "tests/support/FakeBluez.h"

#include <utility>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>

#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"

using FakeBluezByteMap = QMap<quint16, QDBusVariant>;
using FakeBluezServiceDataMap = QMap<QString, QDBusVariant>;
Q_DECLARE_METATYPE(FakeBluezByteMap)
Q_DECLARE_METATYPE(FakeBluezServiceDataMap)

namespace quillmar::test {

namespace {

const QString kFakeService = QStringLiteral("org.bluez");
const QString kFakeObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kFakeProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kFakeAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kFakeDevice = QStringLiteral("org.bluez.Device1");
const QString kFakeAgentManager = QStringLiteral("org.bluez.AgentManager1");
const QString kFakeGattService = QStringLiteral("org.bluez.GattService1");
const QString kFakeGattCharacteristic = QStringLiteral("org.bluez.GattCharacteristic1");
const QString kFakeGattManager = QStringLiteral("org.bluez.GattManager1");
const QString kFakeAdvertisingManager = QStringLiteral("org.bluez.LEAdvertisingManager1");
const QString kFakeAdvertisement = QStringLiteral("org.bluez.LEAdvertisement1");

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces);
}

// BlueZ's error for a device's answer.
std::pair<QString, QString> dbusError(const platform::BluetoothError& error)
{
    using Kind = platform::BluetoothError::Kind;
    switch (error.kind()) {
    case Kind::notSupported:
        return { QStringLiteral("org.bluez.Error.NotSupported"), QStringLiteral("Operation is not supported") };
    case Kind::notAuthorized:
        return { QStringLiteral("org.bluez.Error.NotAuthorized"), QStringLiteral("Operation Not Authorized") };
    case Kind::notPaired:
        return { QStringLiteral("org.bluez.Error.NotPaired"), QStringLiteral("Not paired") };
    default:
        break;
    }
    if (error.attCode()) {
        return { QStringLiteral("org.bluez.Error.Failed"),
            QStringLiteral("Operation failed with ATT error: 0x%1").arg(*error.attCode(), 2, 16, QLatin1Char('0')) };
    }
    return { QStringLiteral("org.bluez.Error.Failed"), error.userMessage() };
}

} // namespace

FakeBluez::FakeBluez(QDBusConnection bus, QObject* parent)
    : QDBusVirtualObject(parent)
    , m_bus(std::move(bus))
{
    qDBusRegisterMetaType<FakeBluezByteMap>();
    qDBusRegisterMetaType<FakeBluezServiceDataMap>();
    qDBusRegisterMetaType<platform::BluezInterfaces>();
    qDBusRegisterMetaType<platform::BluezManagedObjects>();
}

FakeBluez::~FakeBluez()
{
    release();
}

bool FakeBluez::start(bool queue)
{
    if (!m_bus.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath)) {
        return false;
    }
    if (!queue) {
        return m_bus.registerService(kFakeService);
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = m_bus.interface()->registerService(kFakeService, QDBusConnectionInterface::QueueService);
    return reply.isValid() && reply.value() != QDBusConnectionInterface::ServiceNotRegistered;
}

void FakeBluez::release()
{
    // bluetoothd forgets every registration when it goes.
    m_application.clear();
    m_applicationPath.clear();
    m_advertisement.clear();
    m_bus.unregisterService(kFakeService);
    m_bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    // A call bluetoothd has not answered when it goes is answered by the bus, after it has told that the
    // name lost its owner, as the bus daemon does.
    const QHash<QString, QList<QDBusMessage>> held = std::exchange(m_heldConnects, {});
    for (const QList<QDBusMessage>& calls : held) {
        for (const QDBusMessage& call : calls) {
            m_bus.send(call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                QStringLiteral("Message recipient disconnected from message bus without replying")));
        }
    }
}

void FakeBluez::addAdapter(bool powered, const QString& address)
{
    m_adapter = QStringLiteral("/org/bluez/hci0");
    m_objects[m_adapter].interfaces[kFakeAdapter] = QVariantMap { { QStringLiteral("Address"), address },
        { QStringLiteral("Powered"), powered }, { QStringLiteral("Discovering"), false } };
}

void FakeBluez::setPowered(bool powered)
{
    if (!powered) {
        // The kernel ends every link before it reports the adapter powered off, so BlueZ tells of
        // each device's link going first.
        const QStringList devices = m_devices.keys();
        for (const QString& device : devices) {
            if (m_objects.value(device).interfaces.value(kFakeDevice).value(QStringLiteral("Connected")).toBool()) {
                dropConnection(device);
            }
        }
    }
    m_objects[m_adapter].interfaces[kFakeAdapter][QStringLiteral("Powered")] = powered;
    if (!powered) {
        m_discovering = false;
        // A connection under way fails with the adapter.
        const QStringList waiting = m_heldConnects.keys();
        for (const QString& device : waiting) {
            releaseConnects(device);
        }
    }
    emitPropertiesChanged(m_adapter, kFakeAdapter, { { QStringLiteral("Powered"), powered } });
}

QString FakeBluez::addDevice(const DeviceDescription& device, bool signal, std::optional<int> rssi)
{
    const QString path = m_adapter + QStringLiteral("/dev_") + QString(device.address).replace(u':', u'_');
    QVariantMap properties { { QStringLiteral("Address"), device.address },
        { QStringLiteral("AddressType"), device.addressType }, { QStringLiteral("Connected"), false },
        { QStringLiteral("ServicesResolved"), false }, { QStringLiteral("Paired"), device.paired },
        { QStringLiteral("Adapter"), QVariant::fromValue(QDBusObjectPath(m_adapter)) } };
    if (device.name) {
        properties.insert(QStringLiteral("Name"), *device.name);
    }
    if (!device.uuids.isEmpty()) {
        properties.insert(QStringLiteral("UUIDs"), device.uuids);
    }
    if (rssi) {
        properties.insert(QStringLiteral("RSSI"), QVariant::fromValue(qint16(*rssi)));
    }
    m_objects[path].interfaces[kFakeDevice] = properties;
    m_devices.insert(path, device);
    if (signal) {
        QDBusMessage added
            = QDBusMessage::createSignal(QStringLiteral("/"), kFakeObjectManager, QStringLiteral("InterfacesAdded"));
        added.setArguments({ QVariant::fromValue(QDBusObjectPath(path)),
            QVariant::fromValue(platform::BluezInterfaces { { kFakeDevice, properties } }) });
        m_bus.send(added);
    }
    return path;
}

void FakeBluez::advertise(
    const QString& device, int rssi, const std::optional<QByteArray>& manufacturerData, quint16 companyId)
{
    QVariantMap changed { { QStringLiteral("RSSI"), QVariant::fromValue(qint16(rssi)) } };
    if (manufacturerData) {
        changed.insert(QStringLiteral("ManufacturerData"),
            QVariant::fromValue(FakeBluezByteMap { { companyId, QDBusVariant(*manufacturerData) } }));
    }
    QVariantMap& properties = m_objects[device].interfaces[kFakeDevice];
    for (auto entry = changed.cbegin(); entry != changed.cend(); ++entry) {
        properties.insert(entry.key(), entry.value());
    }
    emitPropertiesChanged(device, kFakeDevice, changed);
}

void FakeBluez::invalidateRssi(const QString& device)
{
    m_objects[device].interfaces[kFakeDevice].remove(QStringLiteral("RSSI"));
    emitPropertiesChanged(device, kFakeDevice, {}, { QStringLiteral("RSSI") });
}

void FakeBluez::resolveServices(const QString& device)
{
    addGattObjects(device);
    m_objects[device].interfaces[kFakeDevice][QStringLiteral("ServicesResolved")] = true;
    emitPropertiesChanged(device, kFakeDevice, { { QStringLiteral("ServicesResolved"), true } });
}

void FakeBluez::setGatt(const QString& device, platform::MemoryBluetoothPeripheral::GattTable gatt)
{
    m_devices[device].gatt = std::move(gatt);
}

void FakeBluez::refreshGatt(const QString& device)
{
    if (!m_objects.value(device).interfaces.value(kFakeDevice).value(QStringLiteral("Connected")).toBool()) {
        return;
    }
    removeGattObjects(device);
    addGattObjects(device);
}

void FakeBluez::setConnectError(const QString& device, const QString& name, const QString& text)
{
    m_devices[device].connectError = name;
    m_devices[device].connectErrorText = text;
}

void FakeBluez::setHoldConnect(const QString& device, bool hold)
{
    m_devices[device].holdConnect = hold;
}

void FakeBluez::releaseConnects(const QString& device)
{
    const QList<QDBusMessage> held = m_heldConnects.take(device);
    for (const QDBusMessage& call : held) {
        m_bus.send(answerConnect(call));
    }
}

void FakeBluez::setSubscriptionChanged(
    const QString& device, std::function<void(const QUuid& service, const QUuid& characteristic, bool on)> changed)
{
    m_devices[device].subscriptionChanged = std::move(changed);
}

bool FakeBluez::connected(const QString& device) const
{
    return m_objects.value(device).interfaces.value(kFakeDevice).value(QStringLiteral("Connected")).toBool();
}

void FakeBluez::dropConnection(const QString& device)
{
    removeGattObjects(device);
    m_objects[device].interfaces[kFakeDevice][QStringLiteral("Connected")] = false;
    m_objects[device].interfaces[kFakeDevice][QStringLiteral("ServicesResolved")] = false;
    emitPropertiesChanged(
        device, kFakeDevice, { { QStringLiteral("ServicesResolved"), false }, { QStringLiteral("Connected"), false } });
    // A copy: the device's owner may change the device while it is told.
    if (const auto changed = m_devices.value(device).connectionChanged) {
        changed(false);
    }
}

void FakeBluez::addGattObjects(const QString& device)
{
    const auto& gatt = m_devices.value(device).gatt;
    int serviceIndex = 0;
    for (auto service = gatt.cbegin(); service != gatt.cend(); ++service, ++serviceIndex) {
        const QString servicePath = device + QStringLiteral("/service%1").arg(serviceIndex, 4, 16, QLatin1Char('0'));
        m_objects[servicePath].interfaces[kFakeGattService]
            = QVariantMap { { QStringLiteral("UUID"), uuidText(service.key()) },
                  { QStringLiteral("Device"), QVariant::fromValue(QDBusObjectPath(device)) },
                  { QStringLiteral("Primary"), true } };
        int characteristicIndex = 0;
        for (auto characteristic = service->cbegin(); characteristic != service->cend(); ++characteristic) {
            const QString path
                = servicePath + QStringLiteral("/char%1").arg(characteristicIndex++, 4, 16, QLatin1Char('0'));
            QStringList flags;
            if (characteristic->read) {
                flags.append(QStringLiteral("read"));
            }
            if (characteristic->write) {
                flags.append(QStringLiteral("write"));
            }
            if (m_devices.value(device).subscriptionChanged) {
                flags.append(QStringLiteral("notify"));
            }
            m_objects[path].interfaces[kFakeGattCharacteristic] = QVariantMap { { QStringLiteral("UUID"),
                                                                                    uuidText(characteristic.key()) },
                { QStringLiteral("Service"), QVariant::fromValue(QDBusObjectPath(servicePath)) },
                { QStringLiteral("Flags"), flags }, { QStringLiteral("MTU"), QVariant::fromValue(quint16(517)) } };
            m_characteristics.insert(path, { device, service.key(), characteristic.key() });
        }
    }
    // BlueZ announces each object of the table it read, a service before its characteristics.
    for (auto object = m_objects.cbegin(); object != m_objects.cend(); ++object) {
        if (object.key().startsWith(device + u'/')) {
            QDBusMessage added = QDBusMessage::createSignal(
                QStringLiteral("/"), kFakeObjectManager, QStringLiteral("InterfacesAdded"));
            added.setArguments({ QVariant::fromValue(QDBusObjectPath(object.key())),
                QVariant::fromValue(platform::BluezInterfaces(object->interfaces)) });
            m_bus.send(added);
        }
    }
}

void FakeBluez::removeGattObjects(const QString& device)
{
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (it.key().startsWith(device + u'/')) {
            QDBusMessage removed = QDBusMessage::createSignal(
                QStringLiteral("/"), kFakeObjectManager, QStringLiteral("InterfacesRemoved"));
            removed.setArguments({ QVariant::fromValue(QDBusObjectPath(it.key())), QVariant(it->interfaces.keys()) });
            m_bus.send(removed);
            m_characteristics.remove(it.key());
            m_notifying.remove(it.key());
            it = m_objects.erase(it);
        } else {
            ++it;
        }
    }
}

void FakeBluez::emitPropertiesChanged(
    const QString& path, const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, kFakeProperties, QStringLiteral("PropertiesChanged"));
    signal.setArguments({ interface, changed, invalidated });
    m_bus.send(signal);
}

QString FakeBluez::introspect(const QString&) const
{
    return {};
}

bool FakeBluez::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage) {
        return false;
    }
    m_calls.append(message.member());
    if (answerPeripheralRole(message)) {
        return true;
    }
    // An answer sent already, or held back to be sent later, comes back empty.
    if (const QDBusMessage reply = answer(message); reply.type() != QDBusMessage::InvalidMessage) {
        connection.send(reply);
    }
    return true;
}

bool FakeBluez::answerPeripheralRole(const QDBusMessage& message)
{
    const QString member = message.member();
    const QString path = qdbus_cast<QDBusObjectPath>(message.arguments().value(0)).path();
    const QString owner = message.service();
    if (message.interface() == kFakeGattManager && member == u"RegisterApplication") {
        // bluetoothd reads the application's objects before it answers.
        message.setDelayedReply(true);
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(QDBusMessage::createMethodCall(owner, path,
                                                        kFakeObjectManager, QStringLiteral("GetManagedObjects"))),
            this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, message, owner, path](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<platform::BluezManagedObjects> reply = *w;
                if (reply.isError()) {
                    m_bus.send(
                        message.createErrorReply(QStringLiteral("org.bluez.Error.Failed"), reply.error().message()));
                    return;
                }
                if (m_applicationOwner != owner) {
                    m_bus.connect(owner, QString(), kFakeProperties, QStringLiteral("PropertiesChanged"), this,
                        SLOT(onApplicationPropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
                }
                m_applicationOwner = owner;
                m_applicationPath = path;
                m_application = reply.value();
                ++m_applicationRegistrations;
                m_bus.send(message.createReply());
            });
        return true;
    }
    if (message.interface() == kFakeGattManager && member == u"UnregisterApplication") {
        if (path == m_applicationPath && owner == m_applicationOwner) {
            m_application.clear();
            m_applicationPath.clear();
        }
        m_bus.send(message.createReply());
        return true;
    }
    if (message.interface() == kFakeAdvertisingManager && member == u"RegisterAdvertisement") {
        message.setDelayedReply(true);
        QDBusMessage getAll = QDBusMessage::createMethodCall(owner, path, kFakeProperties, QStringLiteral("GetAll"));
        getAll << kFakeAdvertisement;
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(getAll), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, message](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *w;
            if (reply.isError()) {
                m_bus.send(message.createErrorReply(QStringLiteral("org.bluez.Error.Failed"), reply.error().message()));
                return;
            }
            m_advertisement = reply.value();
            m_bus.send(message.createReply());
        });
        return true;
    }
    if (message.interface() == kFakeAdvertisingManager && member == u"UnregisterAdvertisement") {
        m_advertisement.clear();
        m_bus.send(message.createReply());
        return true;
    }
    return false;
}

void FakeBluez::connectCentral(const QString& device)
{
    m_objects[device].interfaces[kFakeDevice][QStringLiteral("Connected")] = true;
    emitPropertiesChanged(device, kFakeDevice, { { QStringLiteral("Connected"), true } });
    // A copy: the device's owner may change the device while it is told.
    const DeviceDescription described = m_devices.value(device);
    if (described.connectionChanged) {
        described.connectionChanged(true);
    }
    // BlueZ reads the remote's GATT database on every LE link, whichever side opened it, so this
    // computer may use the link a phone opened to reach the phone's own services.
    if (!described.holdServicesResolved) {
        resolveServices(device);
    }
}

std::pair<QString, QStringList> FakeBluez::applicationCharacteristic(const QUuid& characteristic) const
{
    for (auto object = m_application.cbegin(); object != m_application.cend(); ++object) {
        const QVariantMap properties = object->value(kFakeGattCharacteristic);
        if (QUuid::fromString(properties.value(QStringLiteral("UUID")).toString()) == characteristic) {
            return { object.key().path(), properties.value(QStringLiteral("Flags")).toStringList() };
        }
    }
    return {};
}

int FakeBluez::attCodeOf(const QString& errorName, bool reading)
{
    if (errorName == u"org.bluez.Error.Failed") {
        return 0x80;
    }
    if (errorName == u"org.bluez.Error.NotSupported") {
        return 0x06;
    }
    if (errorName == u"org.bluez.Error.NotAuthorized") {
        return 0x08;
    }
    if (errorName == u"org.bluez.Error.InvalidValueLength") {
        return 0x0D;
    }
    if (errorName == u"org.bluez.Error.InvalidOffset") {
        return 0x07;
    }
    if (errorName == u"org.bluez.Error.InProgress") {
        return 0xFE;
    }
    if (errorName == u"org.bluez.Error.NotPermitted") {
        return reading ? 0x02 : 0x03;
    }
    return 0x0E;
}

int FakeBluez::callApplication(const QString& device, const QUuid& characteristic, const QString& member,
    const QVariantList& arguments, bool reading, bool withResponse)
{
    const int request = ++m_lastCentralRequest;
    const auto [path, flags] = applicationCharacteristic(characteristic);
    if (path.isEmpty()) {
        m_centralAnswers.insert(request, CentralAnswer { 0x01, {} });
        return request;
    }
    const bool paired = m_objects.value(device).interfaces.value(kFakeDevice).value(QStringLiteral("Paired")).toBool();
    if (!paired && flags.contains(reading ? u"encrypt-read"_qs : u"encrypt-write"_qs)) {
        if (withResponse) {
            m_centralAnswers.insert(request, CentralAnswer { 0x0F, {} });
        }
        return request;
    }
    m_centralAnswers.insert(request, std::nullopt);
    QDBusMessage call = QDBusMessage::createMethodCall(m_applicationOwner, path, kFakeGattCharacteristic, member);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, request, reading, withResponse](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            if (!withResponse) {
                m_centralAnswers.remove(request);
                return;
            }
            const QDBusMessage reply = w->reply();
            if (reply.type() == QDBusMessage::ErrorMessage) {
                m_centralAnswers.insert(request, CentralAnswer { attCodeOf(reply.errorName(), reading), {} });
            } else {
                m_centralAnswers.insert(
                    request, CentralAnswer { 0, reading ? reply.arguments().value(0).toByteArray() : QByteArray() });
            }
        });
    return request;
}

int FakeBluez::centralRead(const QString& device, const QUuid& characteristic, int mtu, int offset)
{
    const QVariantMap options { { QStringLiteral("device"), QVariant::fromValue(QDBusObjectPath(device)) },
        { QStringLiteral("mtu"), QVariant::fromValue(quint16(mtu)) },
        { QStringLiteral("offset"), QVariant::fromValue(quint16(offset)) } };
    return callApplication(device, characteristic, QStringLiteral("ReadValue"), { options }, true, true);
}

int FakeBluez::centralWrite(
    const QString& device, const QUuid& characteristic, const QByteArray& value, bool withResponse, int mtu)
{
    const QVariantMap options { { QStringLiteral("device"), QVariant::fromValue(QDBusObjectPath(device)) },
        { QStringLiteral("mtu"), QVariant::fromValue(quint16(mtu)) },
        { QStringLiteral("offset"), QVariant::fromValue(quint16(0)) },
        { QStringLiteral("type"), withResponse ? QStringLiteral("request") : QStringLiteral("command") } };
    return callApplication(
        device, characteristic, QStringLiteral("WriteValue"), { value, options }, false, withResponse);
}

void FakeBluez::centralStartNotify(const QUuid& characteristic)
{
    const QString path = applicationCharacteristic(characteristic).first;
    if (!path.isEmpty()) {
        m_bus.asyncCall(QDBusMessage::createMethodCall(
            m_applicationOwner, path, kFakeGattCharacteristic, QStringLiteral("StartNotify")));
    }
}

void FakeBluez::onApplicationPropertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList&, const QDBusMessage& message)
{
    if (interface != kFakeGattCharacteristic || !changed.contains(QStringLiteral("Value"))) {
        return;
    }
    const QVariantMap properties = m_application.value(QDBusObjectPath(message.path())).value(kFakeGattCharacteristic);
    const QUuid characteristic = QUuid::fromString(properties.value(QStringLiteral("UUID")).toString());
    const QByteArray value = changed.value(QStringLiteral("Value")).toByteArray();
    m_notifications.append({ characteristic, value });
    Q_EMIT applicationNotified(characteristic, value);
}

QDBusMessage FakeBluez::answerConnect(const QDBusMessage& message)
{
    const QString path = message.path();
    const DeviceDescription& device = m_devices[path];
    if (!m_objects.value(m_adapter).interfaces.value(kFakeAdapter).value(QStringLiteral("Powered")).toBool()) {
        return message.createErrorReply(
            QStringLiteral("org.bluez.Error.NotReady"), QStringLiteral("Resource Not Ready"));
    }
    if (!device.connectError.isEmpty()) {
        return message.createErrorReply(device.connectError, device.connectErrorText);
    }
    m_objects[path].interfaces[kFakeDevice][QStringLiteral("Connected")] = true;
    emitPropertiesChanged(path, kFakeDevice, { { QStringLiteral("Connected"), true } });
    if (const auto changed = device.connectionChanged) {
        changed(true);
    }
    if (!device.holdServicesResolved) {
        resolveServices(path);
    }
    return message.createReply();
}

QDBusMessage FakeBluez::answer(const QDBusMessage& message)
{
    if (m_denyAll) {
        return message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("Rejected send message"));
    }
    const QString path = message.path();
    const QString member = message.member();
    if (message.interface() == kFakeObjectManager && member == u"GetManagedObjects") {
        platform::BluezManagedObjects objects;
        for (auto object = m_objects.cbegin(); object != m_objects.cend(); ++object) {
            objects.insert(QDBusObjectPath(object.key()), object->interfaces);
        }
        return message.createReply(QVariant::fromValue(objects));
    }
    // A demo's application asks the signal of a link here, having no kernel link to read it from.
    if (message.interface() == u"com.quillmar.DemoRadio" && member == u"LinkRssi") {
        try {
            return message.createReply(QVariant::fromValue(
                qint32(linkRssi(message.arguments().value(0).toString(), message.arguments().value(1).toString()))));
        } catch (const platform::BluetoothError& error) {
            return message.createErrorReply(QStringLiteral("org.bluez.Error.NotConnected"), error.userMessage());
        }
    }
    if (message.interface() == kFakeAdapter && path == m_adapter) {
        if (member == u"SetDiscoveryFilter") {
            ++m_filterCalls;
            m_lastFilter = qdbus_cast<QVariantMap>(message.arguments().value(0));
        } else if (member == u"StartDiscovery") {
            ++m_startDiscoveryCalls;
            m_discovering = true;
        } else if (member == u"StopDiscovery") {
            m_discovering = false;
        }
        return message.createReply();
    }
    if (message.interface() == kFakeProperties && member == u"GetAll" && m_objects.contains(path)) {
        const QString interface = message.arguments().value(0).toString();
        if (m_objects[path].interfaces.contains(interface)) {
            return message.createReply(QVariant::fromValue(m_objects[path].interfaces.value(interface)));
        }
    }
    if (message.interface() == kFakeAgentManager && path == u"/org/bluez") {
        const QString agent = qdbus_cast<QDBusObjectPath>(message.arguments().value(0)).path();
        if (member == u"RegisterAgent") {
            if (m_agents.contains(message.service())) {
                return message.createErrorReply(
                    QStringLiteral("org.bluez.Error.AlreadyExists"), QStringLiteral("Already Exists"));
            }
            m_agents.insert(message.service(), { agent, message.arguments().value(1).toString() });
            return message.createReply();
        }
        if (member == u"UnregisterAgent") {
            if (m_agents.value(message.service()).first != agent) {
                return message.createErrorReply(
                    QStringLiteral("org.bluez.Error.DoesNotExist"), QStringLiteral("Does Not Exist"));
            }
            m_agents.remove(message.service());
            return message.createReply();
        }
    }
    if (message.interface() == kFakeDevice && m_devices.contains(path)) {
        const DeviceDescription& device = m_devices[path];
        if (member == u"Pair") {
            QVariantMap& properties = m_objects[path].interfaces[kFakeDevice];
            if (properties.value(QStringLiteral("Paired")).toBool()) {
                return message.createErrorReply(
                    QStringLiteral("org.bluez.Error.AlreadyExists"), QStringLiteral("Already Paired"));
            }
            if (!device.pairError.isEmpty()) {
                return message.createErrorReply(device.pairError, QStringLiteral("Authentication Rejected"));
            }
            // Without an agent of the caller BlueZ cannot complete the bond.
            if (!m_agents.contains(message.service())) {
                return message.createErrorReply(
                    QStringLiteral("org.bluez.Error.AuthenticationFailed"), QStringLiteral("Authentication Failed"));
            }
            QVariantMap changed { { QStringLiteral("Paired"), true } };
            if (!device.identityAddress.isEmpty()) {
                changed.insert(QStringLiteral("Address"), device.identityAddress);
                changed.insert(QStringLiteral("AddressType"), QStringLiteral("public"));
            }
            for (auto entry = changed.cbegin(); entry != changed.cend(); ++entry) {
                properties.insert(entry.key(), entry.value());
            }
            emitPropertiesChanged(path, kFakeDevice, changed);
            return message.createReply();
        }
        if (member == u"Connect") {
            if (device.holdConnect) {
                message.setDelayedReply(true);
                m_heldConnects[path].append(message);
                return {};
            }
            return answerConnect(message);
        }
        if (member == u"Disconnect") {
            const QDBusMessage reply = message.createReply();
            dropConnection(path);
            return reply;
        }
    }
    if (message.interface() == kFakeGattCharacteristic && m_characteristics.contains(path)) {
        const Gatt gatt = m_characteristics.value(path);
        const auto handlers = m_devices.value(gatt.device).gatt.value(gatt.service).value(gatt.characteristic);
        try {
            if (member == u"ReadValue" && handlers.read) {
                return message.createReply(handlers.read());
            }
            if (member == u"StartNotify" || member == u"StopNotify") {
                m_calls.append(member);
                const bool on = member == u"StartNotify";
                if (on) {
                    m_notifying.insert(path);
                } else {
                    m_notifying.remove(path);
                }
                // The reply goes first: a device notifies only once the central hears it.
                const QDBusMessage reply = message.createReply();
                if (const auto changed = m_devices.value(gatt.device).subscriptionChanged) {
                    m_bus.send(reply);
                    changed(gatt.service, gatt.characteristic, on);
                    return {};
                }
                return reply;
            }
            if (member == u"WriteValue" && handlers.write) {
                const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
                m_calls.append(QStringLiteral("WriteValue type=") + options.value(QStringLiteral("type")).toString());
                handlers.write(message.arguments().value(0).toByteArray());
                return message.createReply();
            }
        } catch (const platform::BluetoothError& error) {
            const auto [name, text] = dbusError(error);
            return message.createErrorReply(name, text);
        }
        return message.createErrorReply(
            QStringLiteral("org.bluez.Error.NotPermitted"), QStringLiteral("Not permitted"));
    }
    return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
}

void FakeBluez::notify(
    const QString& device, const QUuid& service, const QUuid& characteristic, const QByteArray& value)
{
    for (auto it = m_characteristics.cbegin(); it != m_characteristics.cend(); ++it) {
        if (it->device == device && it->service == service && it->characteristic == characteristic
            && m_notifying.contains(it.key())) {
            emitPropertiesChanged(it.key(), kFakeGattCharacteristic, { { QStringLiteral("Value"), value } });
        }
    }
}

void FakeBluez::setLinkRssi(const QString& address, int rssi)
{
    const QMutexLocker locker(&m_linkRssi->lock);
    m_linkRssi->byAddress.insert(address, rssi);
}

int FakeBluez::LinkRssi::read(const QString& address)
{
    const QMutexLocker locker(&lock);
    const auto found = byAddress.constFind(address);
    if (found == byAddress.cend()) {
        throw platform::BluetoothError(platform::BluetoothError::Kind::notConnected, QStringLiteral("No LE link"));
    }
    return *found;
}

int FakeBluez::linkRssi(const QString&, const QString& address) const
{
    return m_linkRssi->read(address);
}

std::function<int(const QString&, const QString&)> FakeBluez::rssiReader() const
{
    return [links = m_linkRssi](const QString&, const QString& address) { return links->read(address); };
}

} // namespace quillmar::test
