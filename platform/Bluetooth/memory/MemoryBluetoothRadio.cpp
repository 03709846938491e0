#include "platform/Bluetooth/memory/MemoryBluetoothRadio.h"

#include "platform/Bluetooth/memory/MemoryBluetoothCentralManager.h"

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

int MemoryBluetoothRadio::scanningManagers() const
{
    return int(std::count_if(m_managers.cbegin(), m_managers.cend(), [](auto* m) { return m->isScanning(); }));
}

} // namespace quillmar::platform
