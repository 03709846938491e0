#include "platform/Bluetooth/linux/BluezPeripheralManager.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>

#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Bluetooth/linux/BluezPairingAgent.h"

Q_DECLARE_LOGGING_CATEGORY(lcBluetoothRadio)

namespace quillmar::platform {

namespace {

const QString kPeripheralService = QStringLiteral("org.bluez");
const QString kPeripheralObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kPeripheralProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kPeripheralDevice = QStringLiteral("org.bluez.Device1");
const QString kGattManager = QStringLiteral("org.bluez.GattManager1");
const QString kGattService = QStringLiteral("org.bluez.GattService1");
const QString kGattCharacteristic = QStringLiteral("org.bluez.GattCharacteristic1");
const QString kAdvertisingManager = QStringLiteral("org.bluez.LEAdvertisingManager1");
const QString kAdvertisement = QStringLiteral("org.bluez.LEAdvertisement1");

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces);
}

QStringList flagsOf(const BluetoothGattCharacteristic& characteristic)
{
    using C = BluetoothGattCharacteristic;
    QStringList flags;
    if (characteristic.properties & C::read) {
        flags.append(characteristic.permissions & C::readEncryptionRequired ? QStringLiteral("encrypt-read")
                                                                            : QStringLiteral("read"));
    }
    if (characteristic.properties & C::writeWithoutResponse) {
        flags.append(QStringLiteral("write-without-response"));
    }
    if (characteristic.properties & C::write) {
        flags.append(characteristic.permissions & C::writeEncryptionRequired ? QStringLiteral("encrypt-write")
                                                                             : QStringLiteral("write"));
    }
    if (characteristic.properties & C::notify) {
        flags.append(QStringLiteral("notify"));
    }
    if (characteristic.properties & C::indicate) {
        flags.append(QStringLiteral("indicate"));
    }
    return flags;
}

int s_applications = 0;

} // namespace

BluezPeripheralManager::BluezPeripheralManager(
    BluezBluetoothRadio& radio, QDBusConnection bus, BluetoothPeripheralManagerDelegate& delegate)
    : m_radio(radio)
    , m_bus(std::move(bus))
    , m_delegate(delegate)
    , m_root(QStringLiteral("/com/quillmar/gatt/application%1").arg(++s_applications))
{
    qDBusRegisterMetaType<BluezInterfaces>();
    qDBusRegisterMetaType<BluezManagedObjects>();
    if (!m_bus.registerVirtualObject(m_root, this, QDBusConnection::SubPath)) {
        qCWarning(lcBluetoothRadio) << "Bluetooth: cannot serve the GATT application at" << m_root;
    }
    m_bus.connect(kPeripheralService, QString(), kPeripheralProperties, QStringLiteral("PropertiesChanged"), this,
        SLOT(onDevicePropertiesChanged(QString, QVariantMap, QStringList, QDBusMessage)));
    connect(&m_radio, &BluetoothRadio::stateChanged, this, &BluezPeripheralManager::radioStateChanged);
    QMetaObject::invokeMethod(
        this, [this] { m_delegate.peripheralManagerDidUpdateState(m_radio.state()); }, Qt::QueuedConnection);
}

BluezPeripheralManager::~BluezPeripheralManager()
{
    const QString adapter = m_radio.adapterPath();
    if (!adapter.isEmpty()) {
        if (m_advertisementRegistered) {
            m_bus.call(QDBusMessage::createMethodCall(
                           kPeripheralService, adapter, kAdvertisingManager, QStringLiteral("UnregisterAdvertisement"))
                    << QVariant::fromValue(QDBusObjectPath(advertisementPath())),
                QDBus::NoBlock);
        }
        if (m_registered) {
            m_bus.call(QDBusMessage::createMethodCall(
                           kPeripheralService, adapter, kGattManager, QStringLiteral("UnregisterApplication"))
                    << QVariant::fromValue(QDBusObjectPath(m_root)),
                QDBus::NoBlock);
        }
    }
    m_bus.unregisterObject(m_root, QDBusConnection::UnregisterTree);
}

BluetoothRadio::State BluezPeripheralManager::state() const
{
    return m_radio.state();
}

void BluezPeripheralManager::radioStateChanged(BluetoothRadio::State state)
{
    if (state != BluetoothRadio::State::poweredOn) {
        m_subscriptions.clear();
        m_bondsTried.clear();
        m_pending.clear();
        // Advertising ends with the power; taken back so that the next start registers it afresh.
        stopAdvertising();
    }
    if (state == BluetoothRadio::State::resetting) {
        // BlueZ left the bus and forgot the application with it.
        m_services.clear();
        m_characteristics.clear();
        m_registered = false;
    }
    QMetaObject::invokeMethod(
        this, [this] { m_delegate.peripheralManagerDidUpdateState(m_radio.state()); }, Qt::QueuedConnection);
}

// MARK: the GATT application

void BluezPeripheralManager::addService(const BluetoothGattService& service)
{
    if (m_radio.state() != BluetoothRadio::State::poweredOn) {
        QMetaObject::invokeMethod(
            this,
            [this, uuid = service.uuid] {
                m_delegate.peripheralManagerDidAddService(uuid,
                    BluetoothError(BluetoothError::Kind::unavailable, QStringLiteral("Bluetooth is not powered on")));
            },
            Qt::QueuedConnection);
        return;
    }
    m_services.append(service);
    m_unconfirmed.append(service.uuid);
    scheduleRegistration();
}

void BluezPeripheralManager::removeService(const QUuid& service)
{
    if (m_services.removeIf([&service](const BluetoothGattService& s) { return s.uuid == service; }) > 0) {
        scheduleRegistration();
    }
}

void BluezPeripheralManager::removeAllServices()
{
    if (!m_services.isEmpty()) {
        m_services.clear();
        scheduleRegistration();
    }
}

void BluezPeripheralManager::scheduleRegistration()
{
    // BlueZ reads an application's objects once, when it is registered: every change registers it
    // anew, once for all the changes of one turn of the event loop.
    if (m_registrationQueued) {
        return;
    }
    m_registrationQueued = true;
    QMetaObject::invokeMethod(this, &BluezPeripheralManager::registerApplication, Qt::QueuedConnection);
}

void BluezPeripheralManager::registerApplication()
{
    m_registrationQueued = false;
    const QString adapter = m_radio.adapterPath();
    m_characteristics.clear();
    for (int s = 0; s < m_services.size(); ++s) {
        for (int c = 0; c < m_services[s].characteristics.size(); ++c) {
            m_characteristics.insert(m_root + QStringLiteral("/service%1/char%2").arg(s).arg(c),
                { m_services[s].uuid, m_services[s].characteristics[c] });
        }
    }
    if (m_registered) {
        m_registered = false;
        m_bus.asyncCall(QDBusMessage::createMethodCall(
                            kPeripheralService, adapter, kGattManager, QStringLiteral("UnregisterApplication"))
            << QVariant::fromValue(QDBusObjectPath(m_root)));
    }
    const QList<QUuid> unconfirmed = std::exchange(m_unconfirmed, {});
    if (m_services.isEmpty()) {
        registerWaitingAdvertisement();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPeripheralService, adapter, kGattManager, QStringLiteral("RegisterApplication"));
    call << QVariant::fromValue(QDBusObjectPath(m_root)) << QVariantMap();
    ++m_registrationsPending;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, unconfirmed](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        --m_registrationsPending;
        const QDBusMessage reply = finished->reply();
        std::optional<BluetoothError> error;
        if (reply.type() == QDBusMessage::ErrorMessage) {
            qCWarning(lcBluetoothRadio) << "Bluetooth: BlueZ refused the GATT application:" << reply.errorName()
                                        << reply.errorMessage();
            error = BluetoothError(BluetoothError::Kind::failed, reply.errorMessage());
        } else {
            m_registered = true;
        }
        for (const QUuid& uuid : unconfirmed) {
            m_delegate.peripheralManagerDidAddService(uuid, error);
        }
        registerWaitingAdvertisement();
    });
}

QDBusMessage BluezPeripheralManager::managedObjects(const QDBusMessage& message) const
{
    BluezManagedObjects objects;
    for (int s = 0; s < m_services.size(); ++s) {
        const QString servicePath = m_root + QStringLiteral("/service%1").arg(s);
        objects.insert(QDBusObjectPath(servicePath),
            { { kGattService,
                { { QStringLiteral("UUID"), uuidText(m_services[s].uuid) },
                    { QStringLiteral("Primary"), m_services[s].primary } } } });
        for (int c = 0; c < m_services[s].characteristics.size(); ++c) {
            const BluetoothGattCharacteristic& characteristic = m_services[s].characteristics[c];
            objects.insert(QDBusObjectPath(servicePath + QStringLiteral("/char%1").arg(c)),
                { { kGattCharacteristic,
                    { { QStringLiteral("UUID"), uuidText(characteristic.uuid) },
                        { QStringLiteral("Service"), QVariant::fromValue(QDBusObjectPath(servicePath)) },
                        { QStringLiteral("Flags"), flagsOf(characteristic) } } } });
        }
    }
    return message.createReply(QVariant::fromValue(objects));
}

// MARK: advertising

void BluezPeripheralManager::startAdvertising(const BluetoothAdvertisingData& data)
{
    if (m_radio.state() != BluetoothRadio::State::poweredOn) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_delegate.peripheralManagerDidStartAdvertising(
                    BluetoothError(BluetoothError::Kind::unavailable, QStringLiteral("Bluetooth is not powered on")));
            },
            Qt::QueuedConnection);
        return;
    }
    const bool registered = m_advertisementRegistered;
    m_advertising = data;
    if (registered) {
        // BlueZ reads the advertisement's properties when it is registered: take it back first.
        stopAdvertising();
        m_advertising = data;
    }
    registerAdvertisement();
}

void BluezPeripheralManager::registerAdvertisement()
{
    // BlueZ advertises as soon as it has the advertisement, and a central that connects then must
    // find the services: an application registration on its way is answered first.
    if (m_registrationQueued || m_registrationsPending > 0) {
        m_advertisementWaiting = true;
        return;
    }
    m_advertisementWaiting = false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPeripheralService, m_radio.adapterPath(), kAdvertisingManager, QStringLiteral("RegisterAdvertisement"));
    call << QVariant::fromValue(QDBusObjectPath(advertisementPath())) << QVariantMap();
    m_advertisementRegistered = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            m_advertisementRegistered = false;
            m_advertising.reset();
            m_delegate.peripheralManagerDidStartAdvertising(
                BluetoothError(BluetoothError::Kind::failed, reply.errorMessage()));
            return;
        }
        m_delegate.peripheralManagerDidStartAdvertising(std::nullopt);
    });
}

void BluezPeripheralManager::registerWaitingAdvertisement()
{
    if (std::exchange(m_advertisementWaiting, false) && m_advertising) {
        registerAdvertisement();
    }
}

void BluezPeripheralManager::stopAdvertising()
{
    m_advertising.reset();
    m_advertisementWaiting = false;
    if (!m_advertisementRegistered) {
        return;
    }
    m_advertisementRegistered = false;
    if (m_radio.adapterPath().isEmpty()) {
        return;
    }
    m_bus.asyncCall(QDBusMessage::createMethodCall(kPeripheralService, m_radio.adapterPath(), kAdvertisingManager,
                        QStringLiteral("UnregisterAdvertisement"))
        << QVariant::fromValue(QDBusObjectPath(advertisementPath())));
}

// MARK: requests and notifications

QString BluezPeripheralManager::introspect(const QString&) const
{
    return {};
}

bool BluezPeripheralManager::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage) {
        return false;
    }
    const QString path = message.path();
    const QString member = message.member();
    if (message.interface() == kPeripheralObjectManager && member == u"GetManagedObjects" && path == m_root) {
        connection.send(managedObjects(message));
        return true;
    }
    if (path == advertisementPath()) {
        if (message.interface() == kPeripheralProperties && member == u"GetAll") {
            QVariantMap properties { { QStringLiteral("Type"), QStringLiteral("peripheral") } };
            if (m_advertising) {
                QStringList uuids;
                for (const QUuid& uuid : m_advertising->serviceUuids) {
                    uuids.append(uuidText(uuid));
                }
                properties.insert(QStringLiteral("ServiceUUIDs"), uuids);
                if (!m_advertising->localName.isEmpty()) {
                    properties.insert(QStringLiteral("LocalName"), m_advertising->localName);
                }
            }
            connection.send(message.createReply(QVariant::fromValue(properties)));
            return true;
        }
        if (member == u"Release") {
            m_advertisementRegistered = false;
            m_advertising.reset();
            connection.send(message.createReply());
            return true;
        }
    }
    if (message.interface() == kGattCharacteristic && m_characteristics.contains(path)) {
        if (member == u"ReadValue") {
            handleRequest(message, path, BluetoothAttRequest::Kind::read);
            return true;
        }
        if (member == u"WriteValue") {
            handleRequest(message, path, BluetoothAttRequest::Kind::write);
            return true;
        }
        if (member == u"StartNotify") {
            m_notifying.insert(path);
            connection.send(message.createReply());
            return true;
        }
        if (member == u"StopNotify") {
            m_notifying.remove(path);
            for (auto entry = m_subscriptions.begin(); entry != m_subscriptions.end(); ++entry) {
                if (entry->remove(path)) {
                    m_delegate.peripheralManagerDidUnsubscribe(
                        m_centrals.value(entry.key()), m_characteristics.value(path).characteristic.uuid);
                }
            }
            connection.send(message.createReply());
            return true;
        }
    }
    connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member));
    return true;
}

std::shared_ptr<BluezCentral> BluezPeripheralManager::centralAt(const QString& devicePath)
{
    const QUuid identifier = m_radio.identifierAt(devicePath);
    std::shared_ptr<BluezCentral>& entry = m_centrals[devicePath];
    // Bonding may have moved the device to its identity address, and so to another identifier.
    if (!entry || entry->identifier() != identifier) {
        entry = std::make_shared<BluezCentral>(devicePath, identifier);
    }
    return entry;
}

void BluezPeripheralManager::handleRequest(
    const QDBusMessage& message, const QString& path, BluetoothAttRequest::Kind kind)
{
    const bool writing = kind == BluetoothAttRequest::Kind::write;
    const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(writing ? 1 : 0));
    const QString device = qvariant_cast<QDBusObjectPath>(options.value(QStringLiteral("device"))).path();
    const Characteristic& served = m_characteristics[path];

    const std::shared_ptr<BluezCentral> central = centralAt(device);
    if (options.contains(QStringLiteral("mtu"))) {
        central->setMtu(options.value(QStringLiteral("mtu")).toInt());
    }
    // StartNotify names no central: a central counts as subscribed to what notifies from its first
    // request after notifications were switched on, until it disconnects.
    QSet<QString>& subscribed = m_subscriptions[device];
    for (const QString& notifying : std::as_const(m_notifying)) {
        if (!subscribed.contains(notifying)) {
            subscribed.insert(notifying);
            m_delegate.peripheralManagerDidSubscribe(central, m_characteristics.value(notifying).characteristic.uuid);
        }
    }

    BluetoothAttRequest request;
    request.id = ++m_lastRequestId;
    request.kind = kind;
    request.central = central;
    request.service = served.service;
    request.characteristic = served.characteristic.uuid;
    request.offset = options.value(QStringLiteral("offset")).toInt();
    if (writing) {
        request.value = message.arguments().value(0).toByteArray();
        request.expectsResponse = options.value(QStringLiteral("type")).toString() != u"command";
    }
    if (!writing && served.characteristic.value) {
        const QByteArray& value = *served.characteristic.value;
        m_bus.send(request.offset > value.size()
                ? message.createErrorReply(errorFor(BluetoothAttResult::invalidOffset).first,
                    errorFor(BluetoothAttResult::invalidOffset).second)
                : message.createReply(value.mid(request.offset)));
        return;
    }
    if (request.expectsResponse) {
        message.setDelayedReply(true);
        m_pending.insert(request.id, message);
    } else {
        m_bus.send(message.createReply());
    }
    if (writing) {
        m_delegate.peripheralManagerDidReceiveWrite(request);
    } else {
        m_delegate.peripheralManagerDidReceiveRead(request);
    }
}

std::pair<QString, QString> BluezPeripheralManager::errorFor(int attResult)
{
    switch (attResult) {
    case BluetoothAttResult::readNotPermitted:
    case BluetoothAttResult::writeNotPermitted:
        return { QStringLiteral("org.bluez.Error.NotPermitted"), QStringLiteral("Not permitted") };
    case BluetoothAttResult::requestNotSupported:
        return { QStringLiteral("org.bluez.Error.NotSupported"), QStringLiteral("Not supported") };
    case BluetoothAttResult::invalidOffset:
        return { QStringLiteral("org.bluez.Error.InvalidOffset"), QStringLiteral("Invalid offset") };
    case BluetoothAttResult::insufficientAuthorization:
        return { QStringLiteral("org.bluez.Error.NotAuthorized"), QStringLiteral("Not authorized") };
    case BluetoothAttResult::invalidAttributeValueLength:
        return { QStringLiteral("org.bluez.Error.InvalidValueLength"), QStringLiteral("Invalid value length") };
    default:
        // Any error name BlueZ does not know goes out as 0x0E, the unlikely error.
        return { QStringLiteral("com.quillmar.Error.UnlikelyError"),
            QStringLiteral("ATT 0x%1").arg(attResult, 2, 16, QLatin1Char('0')) };
    }
}

void BluezPeripheralManager::respond(const BluetoothAttRequest& request, int result, const QByteArray& value)
{
    const auto pending = m_pending.find(request.id);
    if (pending == m_pending.end()) {
        qCWarning(lcBluetoothRadio, "Bluetooth: request %llu answered twice or never asked",
            static_cast<unsigned long long>(request.id));
        return;
    }
    const QDBusMessage message = *pending;
    m_pending.erase(pending);
    if (result == BluetoothAttResult::success) {
        m_bus.send(
            request.kind == BluetoothAttRequest::Kind::read ? message.createReply(value) : message.createReply());
        return;
    }
    if (result == BluetoothAttResult::insufficientAuthentication || result == BluetoothAttResult::insufficientEncryption
        || result == BluetoothAttResult::insufficientResources) {
        qCInfo(
            lcBluetoothRadio, "Bluetooth: ATT 0x%02x goes out as 0x0e, which BlueZ lets an application answer", result);
    }
    const auto [name, text] = errorFor(result);
    m_bus.send(message.createErrorReply(name, text));
}

QString BluezPeripheralManager::characteristicPath(const QUuid& service, const QUuid& characteristic) const
{
    for (auto entry = m_characteristics.cbegin(); entry != m_characteristics.cend(); ++entry) {
        if (entry->service == service && entry->characteristic.uuid == characteristic) {
            return entry.key();
        }
    }
    return {};
}

bool BluezPeripheralManager::updateValue(const QByteArray& value, const QUuid& service, const QUuid& characteristic,
    const std::optional<QList<std::shared_ptr<BluetoothCentral>>>& centrals)
{
    const QString path = characteristicPath(service, characteristic);
    if (m_radio.state() != BluetoothRadio::State::poweredOn || path.isEmpty()) {
        return false;
    }
    // BlueZ sends one notification to every subscriber, cut to each one's MTU: refused rather than cut.
    int limit = 20;
    bool any = false;
    for (auto entry = m_subscriptions.cbegin(); entry != m_subscriptions.cend(); ++entry) {
        if (entry->contains(path)) {
            const int length = m_centrals.value(entry.key())->maximumUpdateValueLength();
            limit = any ? std::min(limit, length) : length;
            any = true;
        }
    }
    if (value.size() > limit) {
        qCWarning(lcBluetoothRadio, "Bluetooth: a notification of %lld bytes exceeds %d for a subscriber; not sent",
            static_cast<long long>(value.size()), limit);
        return false;
    }
    // Each subscriber hears it, not only those named: BlueZ has no way to choose.
    Q_UNUSED(centrals)
    QDBusMessage signal = QDBusMessage::createSignal(path, kPeripheralProperties, QStringLiteral("PropertiesChanged"));
    signal.setArguments({ kGattCharacteristic, QVariantMap { { QStringLiteral("Value"), value } }, QStringList() });
    return m_bus.send(signal);
}

void BluezPeripheralManager::onDevicePropertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList&, const QDBusMessage& message)
{
    if (interface != kPeripheralDevice || !changed.contains(QStringLiteral("Connected"))) {
        return;
    }
    const QString path = message.path();
    if (!changed.value(QStringLiteral("Connected")).toBool()) {
        m_bondsTried.remove(path);
        dropCentral(path);
        return;
    }
    const bool paired = changed.contains(QStringLiteral("Paired"))
        ? changed.value(QStringLiteral("Paired")).toBool()
        : m_radio.m_devices.value(path).value(QStringLiteral("Paired")).toBool();
    if (m_bonds && !paired && !m_bondsTried.contains(path)) {
        // Unencrypted, the central cannot reach the characteristics that need encryption: BlueZ bonds
        // it only while our agent is registered, and asks its owner on the phone.
        m_bondsTried.insert(path);
        m_radio.pairingAgent().pair(path, this, [path](std::optional<BluetoothError> error) {
            if (error) {
                qCWarning(lcBluetoothRadio) << "Bluetooth: a connected central did not bond:" << path << error->what();
            } else {
                qCInfo(lcBluetoothRadio) << "Bluetooth: a connected central bonded:" << path;
            }
        });
    }
}

void BluezPeripheralManager::dropCentral(const QString& devicePath)
{
    const QSet<QString> subscribed = m_subscriptions.take(devicePath);
    const std::shared_ptr<BluezCentral> central = m_centrals.value(devicePath);
    for (const QString& path : subscribed) {
        m_delegate.peripheralManagerDidUnsubscribe(central, m_characteristics.value(path).characteristic.uuid);
    }
}

} // namespace quillmar::platform
