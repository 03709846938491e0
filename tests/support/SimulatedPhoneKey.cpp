#include "tests/support/SimulatedPhoneKey.h"

#include "core/KeyDevices/GattIdentifiers.h"

namespace quillmar::test {

QString SimulatedPhoneKey::pairingText() const
{
    if (m_text) {
        return *m_text;
    }
    return QStringLiteral("QMG%1%2%3").arg(rawValue(m_mode)).arg(m_serialDigits).arg(int(m_deviceType));
}

QUuid SimulatedPhoneKey::pairingService() const
{
    return (m_mode == PairingMode::firstTime ? GattServices::quillmarGo() : GattServices::quillmarGoAdditional())
        .rawValue();
}

platform::BluetoothAdvertisement SimulatedPhoneKey::report() const
{
    platform::BluetoothAdvertisement advertisement;
    const QString text = pairingText();
    if (m_textIn == TextIn::localName) {
        advertisement.localName = text;
    } else {
        // A phone's own company id (0x004C, little-endian), then the text without its "QMG".
        advertisement.manufacturerData
            = QByteArray::fromHex("4c00") + (text.startsWith(u"QMG") ? text.mid(3) : text).toUtf8();
    }
    advertisement.serviceUuids = m_otherServices;
    if (m_serviceIn == ServiceIn::serviceUuids) {
        advertisement.serviceUuids.append(pairingService());
    } else if (m_serviceIn == ServiceIn::overflow) {
        advertisement.overflowServiceUuids = { pairingService() };
    }
    return advertisement;
}

platform::MemoryBluetoothPeripheral::GattTable SimulatedPhoneKey::gattTable() const
{
    platform::MemoryBluetoothPeripheral::GattTable table;
    table[pairingService()][GattCharacteristics::keyCommand().rawValue()] = {};
    return table;
}

} // namespace quillmar::test
