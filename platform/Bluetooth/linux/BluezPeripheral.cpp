#include "platform/Bluetooth/linux/BluezPeripheral.h"

#include <utility>

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>

#include "base/WorkerPool.h"
#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"

namespace quillmar::platform {

namespace {

const QString kPeripheralBluezService = QStringLiteral("org.bluez");
const QString kPeripheralDeviceInterface = QStringLiteral("org.bluez.Device1");
const QString kPeripheralGattService = QStringLiteral("org.bluez.GattService1");
const QString kPeripheralGattCharacteristic = QStringLiteral("org.bluez.GattCharacteristic1");

BluetoothError notConnectedError()
{
    return BluetoothError(BluetoothError::Kind::notConnected, QStringLiteral("Not connected"));
}

} // namespace

BluezPeripheral::BluezPeripheral(
    QDBusConnection bus, QString path, QUuid identifier, const QVariantMap& properties, RssiReader rssiReader)
    : m_bus(std::move(bus))
    , m_path(std::move(path))
    , m_identifier(identifier)
    , m_rssiReader(std::move(rssiReader))
{
    update(properties);
}

BluetoothError BluezPeripheral::errorFrom(const QDBusError& error)
{
    const QString name = error.name();
    const QString message = error.message();
    static const QRegularExpression Att(QStringLiteral("ATT error: 0x([0-9a-fA-F]{2})"));
    if (const auto match = Att.match(message); match.hasMatch()) {
        return BluetoothError(BluetoothError::Kind::failed, message, match.captured(1).toInt(nullptr, 16));
    }
    if (name == u"org.bluez.Error.NotSupported") {
        return BluetoothError(BluetoothError::Kind::notSupported, message, 6);
    }
    if (name == u"org.bluez.Error.NotAuthorized") {
        return BluetoothError(BluetoothError::Kind::notAuthorized, message, 8);
    }
    if (name == u"org.bluez.Error.NotPaired") {
        return BluetoothError(BluetoothError::Kind::notPaired, message);
    }
    if (name == u"org.bluez.Error.NotConnected") {
        return BluetoothError(BluetoothError::Kind::notConnected, message);
    }
    if (name == u"org.freedesktop.DBus.Error.NoReply" || name == u"org.freedesktop.DBus.Error.Timeout") {
        return BluetoothError(BluetoothError::Kind::timedOut, message);
    }
    return BluetoothError(BluetoothError::Kind::failed, message.isEmpty() ? name : message);
}

void BluezPeripheral::setState(LinkState state)
{
    if (state == m_state) {
        return;
    }
    m_state = state;
    if (state != LinkState::connected) {
        m_servicesResolved = false;
        m_servicePaths.clear();
        m_characteristicPaths.clear();
        m_mtus.clear();
        m_discoveredServices.clear();
        m_discoveredCharacteristics.clear();
        for (auto it = m_notifying.cbegin(); it != m_notifying.cend(); ++it) {
            m_bus.disconnect(kPeripheralBluezService, it.key(), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), this,
                SLOT(onCharacteristicChanged(QString, QVariantMap, QStringList, QDBusMessage)));
        }
        m_notifying.clear();
    }
    Q_EMIT stateChanged(state);
}

void BluezPeripheral::update(const QVariantMap& changed)
{
    if (const auto address = changed.constFind(QStringLiteral("Address")); address != changed.constEnd()) {
        m_address = address->toString();
    }
    if (const auto paired = changed.constFind(QStringLiteral("Paired")); paired != changed.constEnd()) {
        m_paired = paired->toBool();
    }
    if (const auto adapter = changed.constFind(QStringLiteral("Adapter")); adapter != changed.constEnd()) {
        m_adapterPath = qdbus_cast<QDBusObjectPath>(*adapter).path();
    }
    if (const auto name = changed.constFind(QStringLiteral("Name")); name != changed.constEnd()) {
        if (m_name != name->toString()) {
            m_name = name->toString();
            Q_EMIT nameChanged();
        }
    }
    if (const auto connected = changed.constFind(QStringLiteral("Connected")); connected != changed.constEnd()) {
        if (connected->toBool()) {
            if (m_state == LinkState::connecting) {
                // Connect's reply announces the link.
            } else {
                setState(LinkState::connected);
            }
        } else {
            setState(LinkState::disconnected);
        }
    }
    if (const auto resolved = changed.constFind(QStringLiteral("ServicesResolved")); resolved != changed.constEnd()) {
        m_servicesResolved = resolved->toBool();
        if (m_servicesResolved && m_pendingDiscovery) {
            lookUpServices();
        }
    }
}

void BluezPeripheral::bluezGone()
{
    if (m_state == LinkState::connecting) {
        return;
    }
    m_pendingDiscovery.reset();
    m_invalidatedServices.clear();
    setState(LinkState::disconnected);
}

void BluezPeripheral::connectDevice(QObject* context, std::function<void(std::optional<BluetoothError>)> done)
{
    if (m_state == LinkState::connected) {
        QMetaObject::invokeMethod(
            context, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    setState(LinkState::connecting);
    const QDBusMessage call = QDBusMessage::createMethodCall(
        kPeripheralBluezService, m_path, kPeripheralDeviceInterface, QStringLiteral("Connect"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
        [this, done = std::move(done)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            if (finished->isError()) {
                setState(LinkState::disconnected);
                done(errorFrom(finished->error()));
                return;
            }
            setState(LinkState::connected);
            done(std::nullopt);
        });
}

void BluezPeripheral::disconnectDevice()
{
    m_bus.asyncCall(QDBusMessage::createMethodCall(
        kPeripheralBluezService, m_path, kPeripheralDeviceInterface, QStringLiteral("Disconnect")));
}

void BluezPeripheral::discoverServices(const QList<QUuid>& services)
{
    if (m_state != LinkState::connected) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (delegate()) {
                    delegate()->peripheralDidDiscoverServices(*this, notConnectedError());
                }
            },
            Qt::QueuedConnection);
        return;
    }
    m_pendingDiscovery = services;
    if (m_servicesResolved) {
        lookUpServices();
    }
}

void BluezPeripheral::lookUpServices()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(kPeripheralBluezService, QStringLiteral("/"),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QList<QUuid> wanted = m_pendingDiscovery.value_or(QList<QUuid>());
        m_pendingDiscovery.reset();
        const QDBusPendingReply<BluezManagedObjects> reply = *finished;
        std::optional<BluetoothError> error;
        if (reply.isError()) {
            error = errorFrom(reply.error());
        } else {
            const BluezManagedObjects objects = reply.value();
            QHash<QString, QUuid> serviceUuids;
            m_servicePaths.clear();
            m_characteristicPaths.clear();
            m_mtus.clear();
            m_discoveredServices.clear();
            for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
                const QVariantMap service = object->value(kPeripheralGattService);
                if (!service.isEmpty()
                    && service.value(QStringLiteral("Device")).value<QDBusObjectPath>().path() == m_path) {
                    const QUuid uuid(service.value(QStringLiteral("UUID")).toString());
                    serviceUuids.insert(object.key().path(), uuid);
                    m_servicePaths.insert(uuid, object.key().path());
                    if (wanted.isEmpty() || wanted.contains(uuid)) {
                        m_discoveredServices.append(uuid);
                    }
                }
            }
            for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
                const QVariantMap characteristic = object->value(kPeripheralGattCharacteristic);
                const QString servicePath
                    = characteristic.value(QStringLiteral("Service")).value<QDBusObjectPath>().path();
                if (!characteristic.isEmpty() && serviceUuids.contains(servicePath)) {
                    m_characteristicPaths[serviceUuids.value(servicePath)].insert(
                        QUuid(characteristic.value(QStringLiteral("UUID")).toString()), object.key().path());
                    if (characteristic.contains(QStringLiteral("MTU"))) {
                        m_mtus.insert(object.key().path(), characteristic.value(QStringLiteral("MTU")).toInt());
                    }
                }
            }
        }
        if (delegate()) {
            delegate()->peripheralDidDiscoverServices(*this, error);
        }
    });
}

void BluezPeripheral::gattServiceAdded()
{
    // Before BlueZ has resolved the services, new objects are the table being read, not changed.
    if (m_servicesResolved) {
        servicesModified();
    }
}

void BluezPeripheral::gattServiceRemoved(const QString& servicePath)
{
    if (!m_servicesResolved) {
        return;
    }
    const QUuid service = m_servicePaths.key(servicePath);
    if (!service.isNull()) {
        m_servicePaths.remove(service);
        const QHash<QUuid, QString> characteristics = m_characteristicPaths.take(service);
        for (const QString& path : characteristics) {
            m_mtus.remove(path);
            if (m_notifying.remove(path)) {
                m_bus.disconnect(kPeripheralBluezService, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("PropertiesChanged"), this,
                    SLOT(onCharacteristicChanged(QString, QVariantMap, QStringList, QDBusMessage)));
            }
        }
        m_discoveredServices.removeAll(service);
        m_discoveredCharacteristics.remove(service);
        if (!m_invalidatedServices.contains(service)) {
            m_invalidatedServices.append(service);
        }
    }
    servicesModified();
}

void BluezPeripheral::servicesModified()
{
    if (m_state != LinkState::connected || m_modificationQueued) {
        return;
    }
    m_modificationQueued = true;
    // BlueZ announces every object of a changed table on its own: the delegate hears them together.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_modificationQueued = false;
            const QList<QUuid> invalidated = std::exchange(m_invalidatedServices, {});
            if (m_state == LinkState::connected && delegate()) {
                delegate()->peripheralDidModifyServices(*this, invalidated);
            }
        },
        Qt::QueuedConnection);
}

void BluezPeripheral::discoverCharacteristics(const QList<QUuid>& characteristics, const QUuid& service)
{
    QMetaObject::invokeMethod(
        this,
        [this, characteristics, service] {
            std::optional<BluetoothError> error;
            if (m_state != LinkState::connected) {
                error = notConnectedError();
            } else if (!m_discoveredServices.contains(service)) {
                error = BluetoothError(BluetoothError::Kind::failed, QStringLiteral("Service not discovered"));
            } else {
                QList<QUuid> found;
                const auto paths = m_characteristicPaths.value(service);
                for (auto entry = paths.cbegin(); entry != paths.cend(); ++entry) {
                    if (characteristics.isEmpty() || characteristics.contains(entry.key())) {
                        found.append(entry.key());
                    }
                }
                m_discoveredCharacteristics.insert(service, found);
            }
            if (delegate()) {
                delegate()->peripheralDidDiscoverCharacteristics(*this, service, error);
            }
        },
        Qt::QueuedConnection);
}

QString BluezPeripheral::characteristicPath(const QUuid& service, const QUuid& characteristic) const
{
    if (!m_discoveredCharacteristics.value(service).contains(characteristic)) {
        return {};
    }
    return m_characteristicPaths.value(service).value(characteristic);
}

bool BluezPeripheral::refuseUnusable(const QString& path, std::function<void(std::optional<BluetoothError>)> answer)
{
    if (m_state == LinkState::connected && !path.isEmpty()) {
        return false;
    }
    QMetaObject::invokeMethod(
        this,
        [answer = std::move(answer), this] {
            answer(m_state != LinkState::connected
                    ? notConnectedError()
                    : BluetoothError(BluetoothError::Kind::failed, QStringLiteral("Characteristic not discovered")));
        },
        Qt::QueuedConnection);
    return true;
}

void BluezPeripheral::readValue(const QUuid& service, const QUuid& characteristic)
{
    const QString path = characteristicPath(service, characteristic);
    const auto answer
        = [this, service, characteristic](std::optional<QByteArray> value, std::optional<BluetoothError> error) {
              if (delegate()) {
                  delegate()->peripheralDidUpdateValue(*this, service, characteristic, value, error);
              }
          };
    if (refuseUnusable(path, [answer](std::optional<BluetoothError> error) { answer(std::nullopt, error); })) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPeripheralBluezService, path, kPeripheralGattCharacteristic, QStringLiteral("ReadValue"));
    call.setArguments({ QVariantMap() });
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [answer](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QByteArray> reply = *finished;
        if (reply.isError()) {
            answer(std::nullopt, errorFrom(reply.error()));
        } else {
            answer(reply.value(), std::nullopt);
        }
    });
}

void BluezPeripheral::writeValue(const QByteArray& value, const QUuid& service, const QUuid& characteristic)
{
    const QString path = characteristicPath(service, characteristic);
    const auto answer = [this, service, characteristic](std::optional<BluetoothError> error) {
        if (delegate()) {
            delegate()->peripheralDidWriteValue(*this, service, characteristic, error);
        }
    };
    if (refuseUnusable(path, answer)) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPeripheralBluezService, path, kPeripheralGattCharacteristic, QStringLiteral("WriteValue"));
    call.setArguments({ value, QVariantMap { { QStringLiteral("type"), QStringLiteral("request") } } });
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [answer](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        answer(finished->isError() ? std::optional<BluetoothError>(errorFrom(finished->error())) : std::nullopt);
    });
}

void BluezPeripheral::setNotifyValue(bool enabled, const QUuid& service, const QUuid& characteristic)
{
    const QString path = characteristicPath(service, characteristic);
    const auto answer = [this, service, characteristic](std::optional<BluetoothError> error) {
        if (delegate()) {
            delegate()->peripheralDidUpdateNotificationState(*this, service, characteristic, error);
        }
    };
    if (refuseUnusable(path, answer)) {
        return;
    }
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString changed = QStringLiteral("PropertiesChanged");
    const char* slot = SLOT(onCharacteristicChanged(QString, QVariantMap, QStringList, QDBusMessage));
    if (enabled && !m_notifying.contains(path)) {
        m_bus.connect(kPeripheralBluezService, path, properties, changed, this, slot);
        m_notifying.insert(path, { service, characteristic });
    } else if (!enabled && m_notifying.remove(path)) {
        m_bus.disconnect(kPeripheralBluezService, path, properties, changed, this, slot);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kPeripheralBluezService, path, kPeripheralGattCharacteristic,
        enabled ? QStringLiteral("StartNotify") : QStringLiteral("StopNotify"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [answer](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        answer(finished->isError() ? std::optional<BluetoothError>(errorFrom(finished->error())) : std::nullopt);
    });
}

std::optional<int> BluezPeripheral::mtu(const QUuid& service, const QUuid& characteristic) const
{
    const auto found = m_mtus.constFind(characteristicPath(service, characteristic));
    return found == m_mtus.cend() ? std::nullopt : std::optional<int>(*found);
}

void BluezPeripheral::onCharacteristicChanged(
    const QString& interface, const QVariantMap& changed, const QStringList&, const QDBusMessage& message)
{
    const auto subscription = m_notifying.constFind(message.path());
    if (interface != kPeripheralGattCharacteristic || subscription == m_notifying.cend()
        || !changed.contains(QStringLiteral("Value"))) {
        return;
    }
    if (delegate()) {
        delegate()->peripheralDidUpdateValue(*this, subscription->first, subscription->second,
            changed.value(QStringLiteral("Value")).toByteArray(), std::nullopt);
    }
}

void BluezPeripheral::readRssi()
{
    const auto answer = [](QPointer<BluezPeripheral> self, int rssi, std::optional<BluetoothError> error) {
        if (self && self->delegate()) {
            self->delegate()->peripheralDidReadRssi(*self, rssi, error);
        }
    };
    if (m_state != LinkState::connected || !m_rssiReader) {
        const std::optional<BluetoothError> error = m_state != LinkState::connected
            ? notConnectedError()
            : BluetoothError(BluetoothError::Kind::unavailable, QStringLiteral("No RSSI reader"));
        QMetaObject::invokeMethod(
            this, [answer, self = QPointer(this), error] { answer(self, 0, error); }, Qt::QueuedConnection);
        return;
    }
    // The reader may block on the kernel: it runs on the pool and its answer comes back here.
    workerPool().start(
        [answer, self = QPointer(this), reader = m_rssiReader, adapter = m_adapterPath, address = m_address] {
            int rssi = 0;
            std::optional<BluetoothError> error;
            try {
                rssi = reader(adapter, address);
            } catch (const BluetoothError& failed) {
                error = failed;
            } catch (const std::exception& failed) {
                error = BluetoothError(BluetoothError::Kind::failed, QString::fromUtf8(failed.what()));
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [answer, self, rssi, error] { answer(self, rssi, error); },
                Qt::QueuedConnection);
        });
}

} // namespace quillmar::platform
