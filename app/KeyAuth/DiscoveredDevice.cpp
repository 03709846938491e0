#include "app/KeyAuth/DiscoveredDevice.h"

#include "core/FobCentral/FobRepairHandler.h"
#include "core/Foundation/Clock.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

namespace {

constexpr std::chrono::seconds RssiWindow { 30 };

} // namespace

DiscoveredDevice::DiscoveredDevice(QString name, std::shared_ptr<platform::BluetoothPeripheral> peripheral,
    platform::BluetoothCentralManager& manager, PairingMode pairingMode, int rssi,
    std::optional<ManufacturerData> manufacturerData, std::optional<DevicePlatformType> deviceType, Clock& clock)
    : m_id(LowercaseUUID(peripheral->identifier()))
    , m_name(std::move(name))
    , m_peripheral(std::move(peripheral))
    , m_manager(manager)
    , m_pairingMode(pairingMode)
    , m_rssi(rssi)
    , m_manufacturerData(std::move(manufacturerData))
    , m_rssiStats(std::make_shared<KalmanFilteredStats>(RssiWindow, QStringList { Statistic::raw }, rssi, clock))
    , m_deviceType(deviceType)
    , m_clock(clock)
{
}

void DiscoveredDevice::setRssi(int rssi)
{
    m_rssi = rssi;
    Q_EMIT rssiChanged(rssi);
    m_rssiStats->append(Statistic(m_clock.now(), double(rssi), Statistic::raw));
}

QString DiscoveredDevice::description() const
{
    return m_name + u": " + peripheralDescription(*m_peripheral) + u' ' + enumText(m_pairingMode);
}

} // namespace quillmar
