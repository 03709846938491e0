#include "platform/Bluetooth/memory/MemoryBluetoothCentralManager.h"

#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"

namespace quillmar::platform {

MemoryBluetoothCentralManager::MemoryBluetoothCentralManager(
    MemoryBluetoothRadio& radio, BluetoothCentralManagerDelegate& delegate)
    : m_radio(radio)
    , m_delegate(delegate)
{
    m_radio.m_managers.append(this);
    reportState();
}

MemoryBluetoothCentralManager::~MemoryBluetoothCentralManager()
{
    m_radio.m_managers.removeAll(this);
    for (const QUuid& identifier : std::as_const(m_links)) {
        m_radio.peripheral(identifier)->setState(BluetoothPeripheral::LinkState::disconnected);
    }
}

BluetoothRadio::State MemoryBluetoothCentralManager::state() const
{
    return m_radio.state();
}

void MemoryBluetoothCentralManager::reportState()
{
    // The state at delivery, so a quick off and on reports the final state twice rather than a stale one.
    QMetaObject::invokeMethod(
        this, [this] { m_delegate.centralManagerDidUpdateState(m_radio.state()); }, Qt::QueuedConnection);
}

void MemoryBluetoothCentralManager::scanForPeripherals(const QList<QUuid>& services)
{
    if (m_radio.state() != BluetoothRadio::State::poweredOn) {
        return;
    }
    m_scanning = true;
    m_services = services;
}

void MemoryBluetoothCentralManager::report(
    const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral, const BluetoothAdvertisement& advertisement, int rssi)
{
    if (m_scanning && advertisement.advertisesAny(m_services)) {
        m_delegate.centralManagerDidDiscover(peripheral, advertisement, rssi);
    }
}

void MemoryBluetoothCentralManager::seen(const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral)
{
    if (!m_links.contains(peripheral->identifier())
        || peripheral->state() != BluetoothPeripheral::LinkState::connected) {
        m_delegate.centralManagerDidSee(peripheral);
    }
}

std::shared_ptr<MemoryBluetoothPeripheral> MemoryBluetoothCentralManager::ours(
    const std::shared_ptr<BluetoothPeripheral>& peripheral) const
{
    if (!peripheral) {
        return {};
    }
    const auto handle = m_radio.peripheral(peripheral->identifier());
    return handle.get() == peripheral.get() ? handle : nullptr;
}

void MemoryBluetoothCentralManager::connect(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    const auto handle = ours(peripheral);
    if (!handle) {
        return;
    }
    ++m_radio.m_connectionAttempts;
    m_links.insert(handle->identifier());
    if (handle->state() == BluetoothPeripheral::LinkState::disconnected) {
        handle->setState(BluetoothPeripheral::LinkState::connecting);
    }
    QMetaObject::invokeMethod(
        this,
        [this, handle] {
            if (!m_links.contains(handle->identifier())
                || handle->state() == BluetoothPeripheral::LinkState::disconnected || handle->isOutOfReach()) {
                return;
            }
            if (m_radio.state() != BluetoothRadio::State::poweredOn || handle->connectionError()) {
                m_links.remove(handle->identifier());
                handle->setState(BluetoothPeripheral::LinkState::disconnected);
                m_delegate.centralManagerDidFailToConnect(handle,
                    handle->connectionError().value_or(BluetoothError(
                        BluetoothError::Kind::unavailable, QStringLiteral("Bluetooth is not powered on"))));
                return;
            }
            handle->setState(BluetoothPeripheral::LinkState::connected);
            m_delegate.centralManagerDidConnect(handle);
        },
        Qt::QueuedConnection);
}

void MemoryBluetoothCentralManager::cancelPeripheralConnection(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    const auto handle = ours(peripheral);
    if (!handle || !m_links.contains(handle->identifier())) {
        return;
    }
    handle->setState(BluetoothPeripheral::LinkState::disconnected);
    QMetaObject::invokeMethod(
        this,
        [this, handle] {
            if (m_links.remove(handle->identifier())) {
                m_delegate.centralManagerDidDisconnect(handle, std::nullopt);
            }
        },
        Qt::QueuedConnection);
}

void MemoryBluetoothCentralManager::dropped(
    const std::shared_ptr<MemoryBluetoothPeripheral>& peripheral, std::optional<BluetoothError> error)
{
    if (m_links.remove(peripheral->identifier())) {
        m_delegate.centralManagerDidDisconnect(peripheral, error);
    }
}

QList<std::shared_ptr<BluetoothPeripheral>> MemoryBluetoothCentralManager::retrievePeripherals(
    const QList<QUuid>& identifiers)
{
    m_radio.m_retrievedIdentifiers.append(identifiers);
    QList<std::shared_ptr<BluetoothPeripheral>> found;
    for (const QUuid& identifier : identifiers) {
        if (const auto known = m_radio.m_peripherals.value(identifier)) {
            found.append(known);
        }
    }
    return found;
}

QList<std::shared_ptr<BluetoothPeripheral>> MemoryBluetoothCentralManager::retrieveConnectedPeripherals(
    const QList<QUuid>& services)
{
    QList<std::shared_ptr<BluetoothPeripheral>> found;
    for (const auto& known : std::as_const(m_radio.m_peripherals)) {
        if (known->state() == BluetoothPeripheral::LinkState::connected && known->offersAny(services)) {
            found.append(known);
        }
    }
    return found;
}

} // namespace quillmar::platform
