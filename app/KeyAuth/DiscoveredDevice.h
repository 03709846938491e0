#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "core/KeyDevices/BluetoothIdentifiers.h"
#include "core/KeyDevices/DevicePlatformType.h"
#include "core/KeyDevices/FobCommands.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "core/KeyDevices/ManufacturerData.h"
#include "core/KeyDevices/Stats.h"

namespace quillmar {

class Clock;

namespace platform {
class BluetoothCentralManager;
class BluetoothPeripheral;
} // namespace platform

// One key found while the user looks for a key to pair: a fob advertising for pairing or a phone
// running the phone-key application. The list shows its name and signal; pairing reads the rest.
class DiscoveredDevice : public QObject {
    Q_OBJECT
    Q_PROPERTY(int rssi READ rssi WRITE setRssi NOTIFY rssiChanged)

public:
    // `manager` is the central that saw the device and must outlive the record.
    DiscoveredDevice(QString name, std::shared_ptr<platform::BluetoothPeripheral> peripheral,
        platform::BluetoothCentralManager& manager, PairingMode pairingMode, int rssi,
        std::optional<ManufacturerData> manufacturerData, std::optional<DevicePlatformType> deviceType, Clock& clock);

    const PeripheralId& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const std::shared_ptr<platform::BluetoothPeripheral>& peripheral() const { return m_peripheral; }
    platform::BluetoothCentralManager& manager() const { return m_manager; }
    PairingMode pairingMode() const { return m_pairingMode; }
    void setPairingMode(PairingMode mode) { m_pairingMode = mode; }
    int rssi() const { return m_rssi; }
    // Every sample counts, also one equal to the last: the statistics are a history, not a state.
    void setRssi(int rssi);
    const std::optional<ManufacturerData>& manufacturerData() const { return m_manufacturerData; }
    const std::optional<ServiceId>& quillmarGoService() const { return m_quillmarGoService; }
    void setQuillmarGoService(std::optional<ServiceId> service) { m_quillmarGoService = std::move(service); }
    bool isWaitingKeyGeneration() const { return m_waitingKeyGeneration; }
    void setWaitingKeyGeneration(bool waiting) { m_waitingKeyGeneration = waiting; }
    // Shared so that a record replacing another for the same device keeps its history.
    const std::shared_ptr<KalmanFilteredStats>& rssiStats() const { return m_rssiStats; }
    void setRssiStats(std::shared_ptr<KalmanFilteredStats> stats) { m_rssiStats = std::move(stats); }
    const std::optional<DevicePlatformType>& deviceType() const { return m_deviceType; }
    void setDeviceType(std::optional<DevicePlatformType> type) { m_deviceType = type; }

    // "name: peripheral First Time Pairing", for logs.
    QString description() const;

    // The same device advertising the same way: only the signal may differ.
    bool sameAs(const DiscoveredDevice& other) const
    {
        return m_id == other.m_id && m_name == other.m_name && m_pairingMode == other.m_pairingMode;
    }

Q_SIGNALS:
    void rssiChanged(int rssi);

private:
    PeripheralId m_id;
    QString m_name;
    std::shared_ptr<platform::BluetoothPeripheral> m_peripheral;
    platform::BluetoothCentralManager& m_manager;
    PairingMode m_pairingMode;
    int m_rssi;
    std::optional<ManufacturerData> m_manufacturerData;
    std::optional<ServiceId> m_quillmarGoService;
    bool m_waitingKeyGeneration = false;
    std::shared_ptr<KalmanFilteredStats> m_rssiStats;
    std::optional<DevicePlatformType> m_deviceType;
    Clock& m_clock;
};

} // namespace quillmar

// The onboarding path holds a picked device as it is.
Q_DECLARE_METATYPE(std::shared_ptr<quillmar::DiscoveredDevice>)
