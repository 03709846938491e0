#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QSet>

#include "core/KeyDevices/BluetoothIdentifiers.h"
#include "core/KeyDevices/DevicePlatformType.h"
#include "core/KeyDevices/FobCommands.h"
#include "platform/Bluetooth/BluetoothCentralManager.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

class Clock;
class DiscoveredDevice;

// What the pairing text of a phone's advertisement says: "QMG", the pairing mode digit, the last four
// hex digits of the key's serial and an optional device-type digit, anywhere in the text.
struct PairingText {
    PairingMode mode;
    std::optional<DevicePlatformType> deviceType;
    QString serialDigits;
};
std::optional<PairingText> parsePairingName(const QString& text);
// A phone that cannot put the text in its name puts it, without "QMG", after its two company-id bytes.
std::optional<PairingText> parsePairingManufacturerData(const QByteArray& data);

// Finds keys that are ready to be paired while the pairing screens list them: fobs advertising for
// pairing, and (when asked) phones running the phone-key application, each scanned by a central
// manager of its own. Phones that hide their service in the overflow area are connected just long
// enough to learn which pairing service they offer; nothing is ever paired, read or written here.
class KeyScanningManager {
public:
    // Called on the main thread with every new or changed device.
    using ScanningHandler = std::function<void(const std::shared_ptr<DiscoveredDevice>&)>;

    KeyScanningManager(
        platform::BluetoothRadio& radio, bool isQuillmarGo, ScanningHandler scanningHandler, Clock& clock);
    ~KeyScanningManager();

    KeyScanningManager(const KeyScanningManager&) = delete;
    KeyScanningManager& operator=(const KeyScanningManager&) = delete;

    // Stops both scans and drops the connections made to learn a phone's services.
    void stop();

    // In order of first discovery, one per peripheral.
    const QList<std::shared_ptr<DiscoveredDevice>>& discoveredDevices() const { return m_discoveredDevices; }
    const QSet<PeripheralId>& discoveredPeripherals() const { return m_discoveredPeripherals; }

private:
    // Tells the two managers apart: the platform's delegate calls do not name the manager.
    struct ManagerDelegate : platform::BluetoothCentralManagerDelegate {
        KeyScanningManager* owner = nullptr;
        bool isFob = false;
        void centralManagerDidUpdateState(platform::BluetoothRadio::State state) override;
        void centralManagerDidDiscover(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
            const platform::BluetoothAdvertisement& advertisement, int rssi) override;
        void centralManagerDidConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral) override;
        void centralManagerDidFailToConnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
            const std::optional<platform::BluetoothError>& error) override;
        void centralManagerDidDisconnect(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
            const std::optional<platform::BluetoothError>& error) override;
    };
    struct PhoneDelegate : platform::BluetoothPeripheralDelegate {
        KeyScanningManager* owner = nullptr;
        void peripheralDidDiscoverServices(
            platform::BluetoothPeripheral& peripheral, const std::optional<platform::BluetoothError>& error) override;
        void peripheralDidDiscoverCharacteristics(
            platform::BluetoothPeripheral&, const QUuid&, const std::optional<platform::BluetoothError>&) override
        {
        }
        void peripheralDidWriteValue(platform::BluetoothPeripheral&, const QUuid&, const QUuid&,
            const std::optional<platform::BluetoothError>&) override
        {
        }
        void peripheralDidUpdateValue(platform::BluetoothPeripheral&, const QUuid&, const QUuid&,
            const std::optional<QByteArray>&, const std::optional<platform::BluetoothError>&) override
        {
        }
    };

    void handleStateUpdate(bool isFob, platform::BluetoothRadio::State state);
    void handleDiscovery(bool isFob, const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
        const platform::BluetoothAdvertisement& advertisement, int rssi);
    void handleConnection(bool isFob, const std::shared_ptr<platform::BluetoothPeripheral>& peripheral);
    void handleDiscoveredServices(
        platform::BluetoothPeripheral& peripheral, const std::optional<platform::BluetoothError>& error);
    void handleFobAdvertisement(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
        const platform::BluetoothAdvertisement& advertisement, int rssi);
    void handlePhoneAdvertisement(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral,
        const platform::BluetoothAdvertisement& advertisement, int rssi);
    void discoverPhoneServices(const std::shared_ptr<platform::BluetoothPeripheral>& peripheral);
    void addOrUpdate(const std::shared_ptr<DiscoveredDevice>& device, int rssi, bool notify, const QString& detail);

    QList<std::shared_ptr<DiscoveredDevice>> m_discoveredDevices;
    ManagerDelegate m_fobDelegate;
    ManagerDelegate m_phoneDelegate;
    PhoneDelegate m_peripheralDelegate;
    std::unique_ptr<platform::BluetoothCentralManager> m_manager;
    std::unique_ptr<platform::BluetoothCentralManager> m_iOSManager;
    bool m_isQuillmarGo;
    ScanningHandler m_scanningHandler;
    QSet<PeripheralId> m_discoveredPeripherals;
    Clock& m_clock;
};

} // namespace quillmar
