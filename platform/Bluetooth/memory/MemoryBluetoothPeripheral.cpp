#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"

namespace quillmar::platform {

namespace {

QList<QUuid> wanted(const QList<QUuid>& available, const QList<QUuid>& filter)
{
    QList<QUuid> found;
    for (const QUuid& uuid : available) {
        if (filter.isEmpty() || filter.contains(uuid)) {
            found.append(uuid);
        }
    }
    return found;
}

} // namespace

MemoryBluetoothPeripheral::MemoryBluetoothPeripheral(QUuid identifier, std::optional<QString> name, QObject* parent)
    : BluetoothPeripheral(parent)
    , m_identifier(identifier)
    , m_name(std::move(name))
{
}

void MemoryBluetoothPeripheral::setName(std::optional<QString> name)
{
    if (m_name != name) {
        m_name = std::move(name);
        Q_EMIT nameChanged();
    }
}

void MemoryBluetoothPeripheral::setState(LinkState state)
{
    if (m_state != state) {
        m_state = state;
        if (state != LinkState::connected) {
            m_discoveredServices.clear();
            m_discoveredCharacteristics.clear();
            m_notifying.clear();
        }
        Q_EMIT stateChanged(state);
    }
}

void MemoryBluetoothPeripheral::later(std::function<void()> answer)
{
    QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
}

std::optional<BluetoothError> MemoryBluetoothPeripheral::notConnected() const
{
    if (m_state == LinkState::connected) {
        return std::nullopt;
    }
    return BluetoothError(BluetoothError::Kind::notConnected, QStringLiteral("Not connected"));
}

const MemoryBluetoothPeripheral::Characteristic* MemoryBluetoothPeripheral::find(
    const QUuid& service, const QUuid& characteristic) const
{
    if (!m_discoveredCharacteristics.value(service).contains(characteristic)) {
        return nullptr;
    }
    const auto entry = m_gatt.constFind(service);
    if (entry == m_gatt.constEnd()) {
        return nullptr;
    }
    const auto found = entry->constFind(characteristic);
    return found == entry->constEnd() ? nullptr : &*found;
}

void MemoryBluetoothPeripheral::discoverServices(const QList<QUuid>& services)
{
    later([this, services] {
        std::optional<BluetoothError> error = notConnected();
        if (!error) {
            error = m_serviceDiscoveryError;
        }
        if (!error) {
            m_discoveredServices = wanted(m_gatt.keys(), services);
        }
        if (delegate()) {
            delegate()->peripheralDidDiscoverServices(*this, error);
        }
    });
}

void MemoryBluetoothPeripheral::discoverCharacteristics(const QList<QUuid>& characteristics, const QUuid& service)
{
    later([this, characteristics, service] {
        std::optional<BluetoothError> error = notConnected();
        if (!error && !m_discoveredServices.contains(service)) {
            error = BluetoothError(BluetoothError::Kind::failed, QStringLiteral("Service not discovered"));
        }
        if (!error) {
            error = m_characteristicDiscoveryError;
        }
        if (!error) {
            m_discoveredCharacteristics[service] = wanted(m_gatt.value(service).keys(), characteristics);
        }
        if (delegate()) {
            delegate()->peripheralDidDiscoverCharacteristics(*this, service, error);
        }
    });
}

void MemoryBluetoothPeripheral::readValue(const QUuid& service, const QUuid& characteristic)
{
    later([this, service, characteristic] {
        std::optional<BluetoothError> error = notConnected();
        std::optional<QByteArray> value;
        const Characteristic* handlers = find(service, characteristic);
        if (!error && (!handlers || !handlers->read)) {
            error = BluetoothError(BluetoothError::Kind::notSupported, QStringLiteral("Read not permitted"), 2);
        }
        if (!error) {
            try {
                value = handlers->read();
            } catch (const BluetoothError& answered) {
                error = answered;
            }
        }
        if (delegate()) {
            delegate()->peripheralDidUpdateValue(*this, service, characteristic, value, error);
        }
    });
}

void MemoryBluetoothPeripheral::writeValue(const QByteArray& value, const QUuid& service, const QUuid& characteristic)
{
    later([this, value, service, characteristic] {
        std::optional<BluetoothError> error = notConnected();
        const Characteristic* handlers = find(service, characteristic);
        if (!error && (!handlers || !handlers->write)) {
            error = BluetoothError(BluetoothError::Kind::notSupported, QStringLiteral("Write not permitted"), 3);
        }
        if (!error) {
            try {
                handlers->write(value);
            } catch (const BluetoothError& answered) {
                error = answered;
            }
        }
        if (delegate()) {
            delegate()->peripheralDidWriteValue(*this, service, characteristic, error);
        }
    });
}

void MemoryBluetoothPeripheral::setNotifyValue(bool enabled, const QUuid& service, const QUuid& characteristic)
{
    later([this, enabled, service, characteristic] {
        std::optional<BluetoothError> error = notConnected();
        const auto subscribed = m_subscriptionHandlers.constFind({ service, characteristic });
        if (!error && (!find(service, characteristic) || subscribed == m_subscriptionHandlers.cend())) {
            error = BluetoothError(BluetoothError::Kind::notSupported, QStringLiteral("Notify not permitted"), 6);
        }
        if (!error) {
            try {
                (*subscribed)(enabled);
                if (enabled) {
                    m_notifying.insert({ service, characteristic });
                } else {
                    m_notifying.remove({ service, characteristic });
                }
            } catch (const BluetoothError& answered) {
                error = answered;
            }
        }
        if (delegate()) {
            delegate()->peripheralDidUpdateNotificationState(*this, service, characteristic, error);
        }
    });
}

void MemoryBluetoothPeripheral::notify(const QUuid& service, const QUuid& characteristic, const QByteArray& value)
{
    later([this, service, characteristic, value] {
        if (m_state == LinkState::connected && isNotifying(service, characteristic) && delegate()) {
            delegate()->peripheralDidUpdateValue(*this, service, characteristic, value, std::nullopt);
        }
    });
}

void MemoryBluetoothPeripheral::readRssi()
{
    ++m_rssiReads;
    later([this] {
        std::optional<BluetoothError> error = notConnected();
        if (!error && m_rssiError) {
            error = m_rssiError;
        }
        if (delegate()) {
            delegate()->peripheralDidReadRssi(*this, m_rssi, error);
        }
    });
}

void MemoryBluetoothPeripheral::invalidateServices(const QList<QUuid>& services)
{
    for (const QUuid& service : services) {
        m_discoveredServices.removeAll(service);
        m_discoveredCharacteristics.remove(service);
        for (auto it = m_notifying.begin(); it != m_notifying.end();) {
            it = it->first == service ? m_notifying.erase(it) : std::next(it);
        }
    }
    later([this, services] {
        if (delegate()) {
            delegate()->peripheralDidModifyServices(*this, services);
        }
    });
}

bool MemoryBluetoothPeripheral::offersAny(const QList<QUuid>& services) const
{
    return std::any_of(services.cbegin(), services.cend(), [this](const QUuid& s) { return m_gatt.contains(s); });
}

} // namespace quillmar::platform
