#include "platform/Bluetooth/memory/MemoryBluetoothPeripheralManager.h"

#include <QLoggingCategory>

#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"

Q_DECLARE_LOGGING_CATEGORY(lcBluetoothRadio)

namespace quillmar::platform {

MemoryBluetoothPeripheralManager::MemoryBluetoothPeripheralManager(MemoryBluetoothRadio& radio,
    BluetoothPeripheralManagerDelegate& delegate, std::optional<BluetoothPeripheralRestoration> restoration)
    : m_radio(radio)
    , m_delegate(delegate)
{
    m_radio.m_peripheralManagers.append(this);
    if (restoration) {
        // What the platform kept is still published: centrals reach it before the delegate hears of it.
        m_services = restoration->services.value_or(QList<BluetoothGattService> {});
        m_advertising = restoration->advertisingData;
        QMetaObject::invokeMethod(
            this,
            [this, restored = std::move(*restoration)] { m_delegate.peripheralManagerWillRestoreState(restored); },
            Qt::QueuedConnection);
    }
    reportState();
}

MemoryBluetoothPeripheralManager::~MemoryBluetoothPeripheralManager()
{
    m_radio.m_peripheralManagers.removeAll(this);
}

BluetoothRadio::State MemoryBluetoothPeripheralManager::state() const
{
    return m_radio.state();
}

void MemoryBluetoothPeripheralManager::reportState()
{
    QMetaObject::invokeMethod(
        this, [this] { m_delegate.peripheralManagerDidUpdateState(m_radio.state()); }, Qt::QueuedConnection);
}

void MemoryBluetoothPeripheralManager::poweredDown(BluetoothRadio::State state)
{
    m_subscriptions.clear();
    m_pending.clear();
    m_advertising.reset();
    if (state == BluetoothRadio::State::resetting) {
        m_services.clear();
    }
}

void MemoryBluetoothPeripheralManager::dropCentral(const QUuid& central)
{
    const QSet<CharacteristicKey> subscribed = m_subscriptions.take(central);
    const auto handle = m_radio.central(central);
    for (const CharacteristicKey& key : subscribed) {
        QMetaObject::invokeMethod(
            this,
            [this, handle, characteristic = key.second] {
                m_delegate.peripheralManagerDidUnsubscribe(handle, characteristic);
            },
            Qt::QueuedConnection);
    }
    m_pending.removeIf([&central](const auto& entry) { return entry.value().central->identifier() == central; });
}

const BluetoothGattCharacteristic* MemoryBluetoothPeripheralManager::find(
    const QUuid& service, const QUuid& characteristic) const
{
    for (const BluetoothGattService& candidate : m_services) {
        if (candidate.uuid == service) {
            if (const BluetoothGattCharacteristic* found = candidate.characteristic(characteristic)) {
                return found;
            }
        }
    }
    return nullptr;
}

void MemoryBluetoothPeripheralManager::addService(const BluetoothGattService& service)
{
    std::optional<BluetoothError> error;
    if (m_radio.state() != BluetoothRadio::State::poweredOn) {
        error = BluetoothError(BluetoothError::Kind::unavailable, QStringLiteral("Bluetooth is not powered on"));
    } else if (m_radio.m_addServiceError) {
        error = std::exchange(m_radio.m_addServiceError, std::nullopt);
    } else {
        m_services.append(service);
    }
    QMetaObject::invokeMethod(
        this, [this, uuid = service.uuid, error] { m_delegate.peripheralManagerDidAddService(uuid, error); },
        Qt::QueuedConnection);
}

void MemoryBluetoothPeripheralManager::removeService(const QUuid& service)
{
    m_services.removeIf([&service](const BluetoothGattService& candidate) { return candidate.uuid == service; });
}

void MemoryBluetoothPeripheralManager::startAdvertising(const BluetoothAdvertisingData& data)
{
    std::optional<BluetoothError> error;
    if (m_radio.state() != BluetoothRadio::State::poweredOn) {
        error = BluetoothError(BluetoothError::Kind::unavailable, QStringLiteral("Bluetooth is not powered on"));
    } else {
        m_advertising = data;
    }
    QMetaObject::invokeMethod(
        this, [this, error] { m_delegate.peripheralManagerDidStartAdvertising(error); }, Qt::QueuedConnection);
}

void MemoryBluetoothPeripheralManager::respond(const BluetoothAttRequest& request, int result, const QByteArray& value)
{
    const auto pending = m_pending.find(request.id);
    if (pending == m_pending.end()) {
        qCWarning(lcBluetoothRadio, "Simulated radio: request %llu answered twice or never asked",
            static_cast<unsigned long long>(request.id));
        return;
    }
    const std::shared_ptr<MemoryBluetoothCentral> central = pending->central;
    m_pending.erase(pending);
    m_radio.answer(central, request, result, result == BluetoothAttResult::success ? value : QByteArray());
}

bool MemoryBluetoothPeripheralManager::updateValue(const QByteArray& value, const QUuid& service,
    const QUuid& characteristic, const std::optional<QList<std::shared_ptr<BluetoothCentral>>>& centrals)
{
    const BluetoothGattCharacteristic* found = find(service, characteristic);
    if (m_radio.state() != BluetoothRadio::State::poweredOn || !found
        || !(found->properties & (BluetoothGattCharacteristic::notify | BluetoothGattCharacteristic::indicate))) {
        return false;
    }
    QList<std::shared_ptr<MemoryBluetoothCentral>> targets;
    for (auto entry = m_subscriptions.cbegin(); entry != m_subscriptions.cend(); ++entry) {
        if (!entry.value().contains({ service, characteristic })) {
            continue;
        }
        const auto central = m_radio.central(entry.key());
        const bool asked = !centrals
            || std::any_of(centrals->cbegin(), centrals->cend(),
                [&entry](const auto& candidate) { return candidate && candidate->identifier() == entry.key(); });
        if (asked) {
            targets.append(central);
        }
    }
    for (const auto& central : std::as_const(targets)) {
        if (value.size() > central->maximumUpdateValueLength()) {
            qCWarning(lcBluetoothRadio, "Simulated radio: a notification of %lld bytes exceeds %d for a central",
                static_cast<long long>(value.size()), central->maximumUpdateValueLength());
            return false;
        }
    }
    for (const auto& central : std::as_const(targets)) {
        const MemoryBluetoothCentral::Notification notification { service, characteristic, value };
        QMetaObject::invokeMethod(
            central.get(), [central, notification] { central->record(notification); }, Qt::QueuedConnection);
    }
    return true;
}

} // namespace quillmar::platform
