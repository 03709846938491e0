#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"

#include <QLoggingCategory>

#include "platform/Bluetooth/memory/MemoryBluetoothCentralManager.h"
#include "platform/Bluetooth/memory/MemoryBluetoothPeripheralManager.h"

Q_DECLARE_LOGGING_CATEGORY(lcBluetoothRadio)

namespace quillmar::platform {

MemoryBluetoothRadio::MemoryBluetoothRadio(State state, QObject* parent)
    : BluetoothRadio(parent)
    , m_state(state)
{
}

MemoryBluetoothRadio::~MemoryBluetoothRadio() = default;

std::unique_ptr<BluetoothCentralManager> MemoryBluetoothRadio::makeCentralManager(
    BluetoothCentralManagerDelegate& delegate)
{
    return std::make_unique<MemoryBluetoothCentralManager>(*this, delegate);
}

std::unique_ptr<BluetoothPeripheralManager> MemoryBluetoothRadio::makePeripheralManager(
    BluetoothPeripheralManagerDelegate& delegate, const BluetoothPeripheralManagerOptions& options)
{
    std::optional<BluetoothPeripheralRestoration> restoration;
    if (!options.restoreIdentifier.isEmpty() && m_restorations.contains(options.restoreIdentifier)) {
        restoration = m_restorations.take(options.restoreIdentifier);
    }
    return std::make_unique<MemoryBluetoothPeripheralManager>(*this, delegate, std::move(restoration));
}

void MemoryBluetoothRadio::simulateState(State state)
{
    if (state == m_state) {
        return;
    }
    m_state = state;
    if (state != State::poweredOn) {
        for (const auto& peripheral : std::as_const(m_peripherals)) {
            if (peripheral->state() != BluetoothPeripheral::LinkState::disconnected) {
                simulateDisconnect(peripheral,
                    BluetoothError(BluetoothError::Kind::unavailable, QStringLiteral("Bluetooth is not powered on")));
            }
        }
    }
    for (MemoryBluetoothCentralManager* manager : std::as_const(m_managers)) {
        if (state != State::poweredOn) {
            manager->m_scanning = false;
        }
        manager->reportState();
    }
    if (state != State::poweredOn) {
        for (const auto& central : std::as_const(m_centrals)) {
            central->m_connected = false;
        }
    }
    for (MemoryBluetoothPeripheralManager* manager : std::as_const(m_peripheralManagers)) {
        if (state != State::poweredOn) {
            manager->poweredDown(state);
        }
        manager->reportState();
    }
    Q_EMIT stateChanged(state);
}

std::shared_ptr<MemoryBluetoothPeripheral> MemoryBluetoothRadio::peripheral(const QUuid& identifier)
{
    std::shared_ptr<MemoryBluetoothPeripheral>& entry = m_peripherals[identifier];
    if (!entry) {
        entry = std::make_shared<MemoryBluetoothPeripheral>(identifier);
    }
    return entry;
}

void MemoryBluetoothRadio::advertise(
    const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral, const BluetoothAdvertisement& advertisement, int rssi)
{
    if (m_state != State::poweredOn) {
        return;
    }
    m_peripherals.insert(peripheral->identifier(), peripheral);
    if (advertisement.localName) {
        peripheral->setName(advertisement.localName);
    }
    // A copy: a delegate may make or drop managers while it hears the report.
    const QList<MemoryBluetoothCentralManager*> managers = m_managers;
    for (MemoryBluetoothCentralManager* manager : managers) {
        if (m_managers.contains(manager)) {
            manager->report(peripheral, advertisement, rssi);
        }
    }
    // Like BlueZ's, the adapter hears a device only while some manager has it discover.
    if (scanningManagers() > 0) {
        seen(peripheral);
    }
}

void MemoryBluetoothRadio::seen(const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral)
{
    const QList<MemoryBluetoothCentralManager*> managers = m_managers;
    for (MemoryBluetoothCentralManager* manager : managers) {
        if (m_managers.contains(manager)) {
            manager->seen(peripheral);
        }
    }
}

void MemoryBluetoothRadio::simulateDisconnect(
    const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral, std::optional<BluetoothError> error)
{
    peripheral->setState(BluetoothPeripheral::LinkState::disconnected);
    const QList<MemoryBluetoothCentralManager*> managers = m_managers;
    for (MemoryBluetoothCentralManager* manager : managers) {
        manager->dropped(peripheral, error);
    }
}

std::shared_ptr<MemoryBluetoothCentral> MemoryBluetoothRadio::central(const QUuid& identifier)
{
    std::shared_ptr<MemoryBluetoothCentral>& entry = m_centrals[identifier];
    if (!entry) {
        entry = std::make_shared<MemoryBluetoothCentral>(identifier);
    }
    return entry;
}

void MemoryBluetoothRadio::connectCentral(const std::shared_ptr<MemoryBluetoothCentral>& central)
{
    if (m_state != State::poweredOn) {
        return;
    }
    m_centrals.insert(central->identifier(), central);
    if (central->m_connected) {
        return;
    }
    central->m_connected = true;
    // The same device as a peripheral, when the radio knows it: its link coming up says it is here.
    if (const auto peripheral = m_peripherals.value(central->identifier())) {
        seen(peripheral);
    }
}

void MemoryBluetoothRadio::disconnectCentral(const std::shared_ptr<MemoryBluetoothCentral>& central)
{
    central->m_connected = false;
    for (MemoryBluetoothPeripheralManager* manager : std::as_const(m_peripheralManagers)) {
        manager->dropCentral(central->identifier());
    }
}

std::pair<MemoryBluetoothPeripheralManager*, const BluetoothGattCharacteristic*> MemoryBluetoothRadio::serving(
    const QUuid& service, const QUuid& characteristic) const
{
    for (MemoryBluetoothPeripheralManager* manager : m_peripheralManagers) {
        if (const BluetoothGattCharacteristic* found = manager->find(service, characteristic)) {
            return { manager, found };
        }
    }
    return { nullptr, nullptr };
}

bool MemoryBluetoothRadio::subscribe(
    const std::shared_ptr<MemoryBluetoothCentral>& central, const QUuid& service, const QUuid& characteristic)
{
    connectCentral(central);
    const auto [manager, found] = serving(service, characteristic);
    if (!central->m_connected || !manager
        || !(found->properties & (BluetoothGattCharacteristic::notify | BluetoothGattCharacteristic::indicate))
        || (found->requiresEncryption() && !central->m_encrypted)) {
        return false;
    }
    QSet<MemoryBluetoothPeripheralManager::CharacteristicKey>& subscribed
        = manager->m_subscriptions[central->identifier()];
    if (subscribed.contains({ service, characteristic })) {
        return true;
    }
    subscribed.insert({ service, characteristic });
    QMetaObject::invokeMethod(
        manager,
        [target = manager, central, characteristic] {
            target->m_delegate.peripheralManagerDidSubscribe(central, characteristic);
        },
        Qt::QueuedConnection);
    return true;
}

void MemoryBluetoothRadio::unsubscribe(
    const std::shared_ptr<MemoryBluetoothCentral>& central, const QUuid& service, const QUuid& characteristic)
{
    for (MemoryBluetoothPeripheralManager* manager : std::as_const(m_peripheralManagers)) {
        auto subscribed = manager->m_subscriptions.find(central->identifier());
        if (subscribed != manager->m_subscriptions.end() && subscribed->remove({ service, characteristic })) {
            QMetaObject::invokeMethod(
                manager,
                [manager, central, characteristic] {
                    manager->m_delegate.peripheralManagerDidUnsubscribe(central, characteristic);
                },
                Qt::QueuedConnection);
        }
    }
}

quint64 MemoryBluetoothRadio::read(const std::shared_ptr<MemoryBluetoothCentral>& central, const QUuid& service,
    const QUuid& characteristic, int offset)
{
    BluetoothAttRequest request;
    request.kind = BluetoothAttRequest::Kind::read;
    request.service = service;
    request.characteristic = characteristic;
    request.offset = offset;
    return this->request(central, std::move(request));
}

quint64 MemoryBluetoothRadio::write(const std::shared_ptr<MemoryBluetoothCentral>& central, const QUuid& service,
    const QUuid& characteristic, const QByteArray& value, bool withResponse)
{
    BluetoothAttRequest request;
    request.kind = BluetoothAttRequest::Kind::write;
    request.service = service;
    request.characteristic = characteristic;
    request.value = value;
    request.expectsResponse = withResponse;
    return this->request(central, std::move(request));
}

quint64 MemoryBluetoothRadio::request(
    const std::shared_ptr<MemoryBluetoothCentral>& central, BluetoothAttRequest request)
{
    connectCentral(central);
    request.id = ++m_lastRequestId;
    request.central = central;
    if (!central->m_connected) {
        return request.id;
    }
    const auto [manager, found] = serving(request.service, request.characteristic);
    const bool reading = request.kind == BluetoothAttRequest::Kind::read;
    if (!manager) {
        answer(central, request, 0x01); // invalid handle
    } else if (!(found->properties
                   & (reading ? BluetoothGattCharacteristic::read
                              : (request.expectsResponse ? BluetoothGattCharacteristic::write
                                                         : BluetoothGattCharacteristic::writeWithoutResponse)))) {
        answer(
            central, request, reading ? BluetoothAttResult::readNotPermitted : BluetoothAttResult::writeNotPermitted);
    } else if (found->permissions
            & (reading ? BluetoothGattCharacteristic::readEncryptionRequired
                       : BluetoothGattCharacteristic::writeEncryptionRequired)
        && !central->m_encrypted) {
        answer(central, request, BluetoothAttResult::insufficientEncryption);
    } else if (reading && found->value) {
        if (request.offset > found->value->size()) {
            answer(central, request, BluetoothAttResult::invalidOffset);
        } else {
            answer(central, request, BluetoothAttResult::success, found->value->mid(request.offset));
        }
    } else {
        if (request.expectsResponse) {
            manager->m_pending.insert(request.id, { central, request.characteristic });
        }
        QMetaObject::invokeMethod(
            manager,
            [target = manager, request] {
                if (request.kind == BluetoothAttRequest::Kind::read) {
                    target->m_delegate.peripheralManagerDidReceiveRead(request);
                } else {
                    target->m_delegate.peripheralManagerDidReceiveWrite(request);
                }
            },
            Qt::QueuedConnection);
    }
    return request.id;
}

void MemoryBluetoothRadio::answer(const std::shared_ptr<MemoryBluetoothCentral>& central,
    const BluetoothAttRequest& request, int result, const QByteArray& value)
{
    if (!request.expectsResponse) {
        return;
    }
    const MemoryBluetoothCentral::Response response { request.id, request.characteristic, result, value };
    QMetaObject::invokeMethod(
        central.get(), [central, response] { central->record(response); }, Qt::QueuedConnection);
}

int MemoryBluetoothRadio::unansweredRequests() const
{
    int count = 0;
    for (const MemoryBluetoothPeripheralManager* manager : m_peripheralManagers) {
        count += int(manager->m_pending.size());
    }
    return count;
}

QList<BluetoothGattService> MemoryBluetoothRadio::publishedServices() const
{
    QList<BluetoothGattService> services;
    for (const MemoryBluetoothPeripheralManager* manager : m_peripheralManagers) {
        services.append(manager->m_services);
    }
    return services;
}

QList<BluetoothAdvertisingData> MemoryBluetoothRadio::advertisements() const
{
    QList<BluetoothAdvertisingData> advertisements;
    for (const MemoryBluetoothPeripheralManager* manager : m_peripheralManagers) {
        if (manager->m_advertising) {
            advertisements.append(*manager->m_advertising);
        }
    }
    return advertisements;
}

int MemoryBluetoothRadio::scanningManagers() const
{
    return int(std::count_if(m_managers.cbegin(), m_managers.cend(), [](auto* m) { return m->isScanning(); }));
}

} // namespace quillmar::platform
