#include "platform/Bluetooth/linux/BluezCentralManager.h"

#include <QLoggingCategory>

#include "platform/Bluetooth/linux/BluezBluetoothRadio.h"
#include "platform/Bluetooth/linux/BluezPairingAgent.h"
#include "platform/Bluetooth/linux/BluezPeripheral.h"

Q_DECLARE_LOGGING_CATEGORY(lcBluetoothRadio)

namespace quillmar::platform {

BluezCentralManager::BluezCentralManager(BluezBluetoothRadio& radio, BluetoothCentralManagerDelegate& delegate)
    : m_radio(radio)
    , m_delegate(delegate)
{
    m_radio.m_managers.append(this);
    QObject::connect(&m_radio, &BluetoothRadio::stateChanged, this, [this](BluetoothRadio::State state) {
        if (state != BluetoothRadio::State::poweredOn) {
            m_scanning = false;
        }
        m_delegate.centralManagerDidUpdateState(state);
    });
    // The first report comes from the event loop, after the caller has stored this manager.
    QMetaObject::invokeMethod(
        this, [this] { m_delegate.centralManagerDidUpdateState(m_radio.state()); }, Qt::QueuedConnection);
}

BluezCentralManager::~BluezCentralManager()
{
    m_radio.m_managers.removeAll(this);
    m_radio.scanningChanged();
}

BluetoothRadio::State BluezCentralManager::state() const
{
    return m_radio.state();
}

void BluezCentralManager::scanForPeripherals(const QList<QUuid>& services)
{
    if (m_radio.state() != BluetoothRadio::State::poweredOn) {
        return;
    }
    m_scanning = true;
    m_services = services;
    m_radio.scanningChanged();
}

void BluezCentralManager::stopScan()
{
    m_scanning = false;
    m_radio.scanningChanged();
}

void BluezCentralManager::report(
    const std::shared_ptr<BluezPeripheral>& peripheral, const BluetoothAdvertisement& advertisement, int rssi)
{
    if (m_scanning && advertisement.advertisesAny(m_services)) {
        m_delegate.centralManagerDidDiscover(peripheral, advertisement, rssi);
    }
    seen(peripheral);
}

void BluezCentralManager::seen(const std::shared_ptr<BluezPeripheral>& peripheral)
{
    if (!m_connected.contains(peripheral->identifier())) {
        m_delegate.centralManagerDidSee(peripheral);
    }
}

void BluezCentralManager::connect(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    const auto handle = std::dynamic_pointer_cast<BluezPeripheral>(peripheral);
    if (!handle) {
        return;
    }
    m_links.insert(handle->identifier());
    handle->connectDevice(this, [this, handle](std::optional<BluetoothError> error) {
        if (!m_links.contains(handle->identifier())) {
            return;
        }
        if (error) {
            m_links.remove(handle->identifier());
            m_delegate.centralManagerDidFailToConnect(handle, error);
        } else if (m_bonds && !handle->isPaired() && !m_bondsTried.contains(handle->path())) {
            m_bondsTried.insert(handle->path());
            bond(handle);
        } else {
            reportConnected(handle);
        }
    });
    watchForDisconnection(handle);
}

void BluezCentralManager::watchForDisconnection(const std::shared_ptr<BluezPeripheral>& handle)
{
    if (m_watched.contains(handle->identifier())) {
        return;
    }
    m_watched.insert(handle->identifier());
    QObject::connect(handle.get(), &BluetoothPeripheral::stateChanged, this,
        [this, weak = std::weak_ptr<BluezPeripheral>(handle)](BluetoothPeripheral::LinkState state) {
            const auto dropped = weak.lock();
            // A link that never came up is reported as a failed connection instead.
            if (dropped && state == BluetoothPeripheral::LinkState::disconnected
                && m_connected.remove(dropped->identifier())) {
                m_links.remove(dropped->identifier());
                m_delegate.centralManagerDidDisconnect(dropped, std::nullopt);
            }
        });
}

void BluezCentralManager::bond(const std::shared_ptr<BluezPeripheral>& handle)
{
    m_radio.pairingAgent().pair(handle->path(), this, [this, handle](std::optional<BluetoothError> error) {
        if (error) {
            qCWarning(lcBluetoothRadio) << "Bluetooth: pairing failed:" << error->userMessage();
        }
        const QUuid before = handle->identifier();
        m_radio.reattach(handle, this, [this, handle, before] {
            const QUuid after = handle->identifier();
            if (after != before && m_links.remove(before)) {
                m_links.insert(after);
                if (m_watched.remove(before)) {
                    m_watched.insert(after);
                }
                m_delegate.centralManagerDidChangeIdentifier(handle, before);
            }
            reportConnected(handle);
        });
    });
}

void BluezCentralManager::reportConnected(const std::shared_ptr<BluezPeripheral>& handle)
{
    // Cancelled meanwhile.
    if (!m_links.contains(handle->identifier())) {
        return;
    }
    if (handle->state() != BluetoothPeripheral::LinkState::connected) {
        m_links.remove(handle->identifier());
        m_delegate.centralManagerDidFailToConnect(
            handle, BluetoothError(BluetoothError::Kind::notConnected, QStringLiteral("Not connected")));
        return;
    }
    m_connected.insert(handle->identifier());
    m_delegate.centralManagerDidConnect(handle);
}

void BluezCentralManager::cancelPeripheralConnection(const std::shared_ptr<BluetoothPeripheral>& peripheral)
{
    const auto handle = std::dynamic_pointer_cast<BluezPeripheral>(peripheral);
    if (handle && m_links.contains(handle->identifier())) {
        handle->disconnectDevice();
    }
}

// A link another program (or another manager of ours) made is used as this manager's own once it is
// handed out: when it goes, this manager's delegate hears it, or it would wait on a dead link.
void BluezCentralManager::adoptLink(const std::shared_ptr<BluezPeripheral>& handle)
{
    m_links.insert(handle->identifier());
    m_connected.insert(handle->identifier());
    watchForDisconnection(handle);
}

QList<std::shared_ptr<BluetoothPeripheral>> BluezCentralManager::retrievePeripherals(const QList<QUuid>& identifiers)
{
    QList<std::shared_ptr<BluetoothPeripheral>> found;
    const QStringList paths = m_radio.m_devices.keys();
    for (const QString& path : paths) {
        const std::shared_ptr<BluezPeripheral> peripheral = m_radio.peripheralAt(path);
        if (identifiers.contains(peripheral->identifier())) {
            if (peripheral->state() == BluetoothPeripheral::LinkState::connected) {
                adoptLink(peripheral);
            }
            found.append(peripheral);
        }
    }
    return found;
}

QList<std::shared_ptr<BluetoothPeripheral>> BluezCentralManager::retrieveConnectedPeripherals(
    const QList<QUuid>& services)
{
    QList<std::shared_ptr<BluetoothPeripheral>> found;
    for (auto device = m_radio.m_devices.cbegin(); device != m_radio.m_devices.cend(); ++device) {
        if (!device->value(QStringLiteral("Connected")).toBool()) {
            continue;
        }
        const QStringList uuids = device->value(QStringLiteral("UUIDs")).toStringList();
        const bool offers = std::any_of(services.cbegin(), services.cend(), [&uuids](const QUuid& service) {
            return uuids.contains(service.toString(QUuid::WithoutBraces), Qt::CaseInsensitive);
        });
        if (offers) {
            const std::shared_ptr<BluezPeripheral> handle = m_radio.peripheralAt(device.key());
            adoptLink(handle);
            found.append(handle);
        }
    }
    return found;
}

} // namespace quillmar::platform
