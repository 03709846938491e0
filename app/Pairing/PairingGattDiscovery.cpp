#include "app/Pairing/PairingGattDiscovery.h"

#include <algorithm>

#include "base/QMLogger.h"
#include "core/KeyDevices/GattIdentifiers.h"
#include "platform/Bluetooth/BluetoothPeripheral.h"

namespace quillmar {

void PairingGattDiscovery::discoverCharacteristics(platform::BluetoothPeripheral& peripheral)
{
    const QList<QPair<ServiceId, QList<QUuid>>> wanted {
        { GattServices::deviceInfo(), { GattCharacteristics::serialNumber().rawValue() } },
        { GattServices::quillmarGo(), { GattCharacteristics::serialNumber().rawValue() } },
        { GattServices::fobService(),
            { GattCharacteristics::quillmar().rawValue(), GattCharacteristics::controlPoint().rawValue(),
                GattCharacteristics::status().rawValue() } },
    };
    const QList<QUuid> offered = peripheral.services();
    for (const auto& [service, characteristics] : wanted) {
        if (!offered.contains(service.rawValue()) || m_discoveredServices.contains(service.rawValue())) {
            continue;
        }
        QMLogger::pairingCentral().info(u"Discover service %@ for %@",
            { displayName(service), peripheral.identifier().toString(QUuid::WithoutBraces) });
        m_discoveredServices.append(service.rawValue());
        ++m_pendingCharacteristicDiscoveries;
        peripheral.discoverCharacteristics(characteristics, service.rawValue());
    }
}

void PairingGattDiscovery::noteCharacteristics(platform::BluetoothPeripheral& peripheral, const QUuid& service)
{
    m_pendingCharacteristicDiscoveries = std::max(0, m_pendingCharacteristicDiscoveries - 1);
    const QList<QUuid> characteristics = peripheral.characteristics(service);
    QMLogger::pairingCentral().info(u"Discover characteristics %s for %@",
        { characteristicDisplayNames(characteristics), displayName(ServiceId(service)) });
    for (const QUuid& characteristic : characteristics) {
        if (!m_discoveredCharacteristics.contains(qMakePair(service, characteristic))) {
            m_discoveredCharacteristics.append(qMakePair(service, characteristic));
        }
    }
}

std::optional<QPair<QUuid, QUuid>> PairingGattDiscovery::characteristic(const QUuid& characteristic) const
{
    for (const auto& known : m_discoveredCharacteristics) {
        if (known.second == characteristic) {
            return known;
        }
    }
    return std::nullopt;
}

std::optional<bool> PairingGattDiscovery::proceed()
{
    // The exchange needs the three characteristics of the fob service and one serial number: a fob
    // offers it under device information, a phone under its own service, and a device may offer both.
    // It goes on once per connection, as soon as all four are known.
    if (m_proceededThisConnection) {
        return std::nullopt;
    }
    const QUuid fob = GattServices::fobService().rawValue();
    for (const CharacteristicId& needed :
        { GattCharacteristics::quillmar(), GattCharacteristics::controlPoint(), GattCharacteristics::status() }) {
        if (!m_discoveredCharacteristics.contains(qMakePair(fob, needed.rawValue()))) {
            return std::nullopt;
        }
    }
    const bool hasSerial = characteristic(GattCharacteristics::serialNumber().rawValue()).has_value();
    if (!hasSerial && m_pendingCharacteristicDiscoveries > 0) {
        return std::nullopt;
    }
    m_proceededThisConnection = true;
    return hasSerial;
}

void PairingGattDiscovery::linkEnded()
{
    m_proceededThisConnection = false;
    m_pendingCharacteristicDiscoveries = 0;
}

void PairingGattDiscovery::forget()
{
    m_discoveredServices.clear();
    m_discoveredCharacteristics.clear();
}

} // namespace quillmar
