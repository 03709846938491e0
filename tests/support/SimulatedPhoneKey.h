#pragma once

#include <optional>

#include <QString>

#include "core/KeyDevices/DevicePlatformType.h"
#include "core/KeyDevices/FobCommands.h"
#include "platform/Bluetooth/BluetoothAdvertisement.h"
#include "platform/Bluetooth/memory/MemoryBluetoothPeripheral.h"

namespace quillmar::test {

// A phone running the phone-key application while it waits to be paired. It says so in a pairing
// text ("QMG", mode digit, the serial's last four hex digits, device-type digit), either as its local
// name or, without "QMG", after the two company-id bytes of its manufacturer data; and it names its
// pairing service in the advertisement, in the overflow area a backgrounded phone uses, or nowhere.
// Its GATT server offers that pairing service.
class SimulatedPhoneKey {
public:
    enum class TextIn { localName, manufacturerData };
    enum class ServiceIn { serviceUuids, overflow, nowhere };

    explicit SimulatedPhoneKey(PairingMode mode = PairingMode::firstTime, QString serialDigits = QStringLiteral("4E5F"),
        DevicePlatformType deviceType = DevicePlatformType::iPhone)
        : m_mode(mode)
        , m_serialDigits(std::move(serialDigits))
        , m_deviceType(deviceType)
    {
    }

    PairingMode mode() const { return m_mode; }
    void setMode(PairingMode mode) { m_mode = mode; }
    void setTextIn(TextIn where) { m_textIn = where; }
    void setServiceIn(ServiceIn where) { m_serviceIn = where; }
    // Services advertised before the pairing service, or alone when it goes elsewhere.
    void setOtherServices(QList<QUuid> services) { m_otherServices = std::move(services); }
    // Replaces the pairing text, for a phone advertising something else.
    void setPairingText(std::optional<QString> text) { m_text = std::move(text); }

    // "QMG" + mode + serial digits + device type, unless replaced.
    QString pairingText() const;
    // The pairing service of the current mode.
    QUuid pairingService() const;
    platform::BluetoothAdvertisement report() const;
    platform::MemoryBluetoothPeripheral::GattTable gattTable() const;

private:
    PairingMode m_mode;
    QString m_serialDigits;
    DevicePlatformType m_deviceType;
    TextIn m_textIn = TextIn::localName;
    ServiceIn m_serviceIn = ServiceIn::serviceUuids;
    std::optional<QString> m_text;
    QList<QUuid> m_otherServices;
};

} // namespace quillmar::test
