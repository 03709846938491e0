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

} // namespace quillmar::platform
