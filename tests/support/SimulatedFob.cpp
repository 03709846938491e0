#include "tests/support/SimulatedFob.h"

#include <QtEndian>

#include "core/KeyDevices/DTU.h"
#include "core/KeyDevices/GattIdentifiers.h"

namespace quillmar::test {

SimulatedFob::SimulatedFob(
    SerialNumber serialNumber, EncryptionKey encryptionKey, quint16 firmwareVersion, KeyMode mode, QDateTime clockStart)
    : m_serialNumber(std::move(serialNumber))
    , m_encryptionKey(std::move(encryptionKey))
    , m_firmwareVersion(firmwareVersion)
    , m_mode(mode)
    , m_clock(std::move(clockStart))
{
}

QByteArray SimulatedFob::advertisement() const
{
    // The block: clock (6 bytes), battery, three spare bytes, serial (6 bytes).
    QByteArray block(16, '\0');
    if (m_rawClockBytes) {
        block.replace(0, 6, m_rawClockBytes->left(6));
    } else {
        writeDateToManufacturerData(m_clock.now(), block);
    }
    block[6] = char(m_batteryStatus.rawValue());
    block.replace(10, 6, m_serialNumber.data());

    QByteArray data;
    data.append(char(0x74)).append(char(0x01));
    data.append(char(rawValue(m_mode)));
    data.append(m_encryptionKey.encrypt(block, EncryptionKey::Padding::None)->rawValue());
    char uid[2];
    qToBigEndian<quint16>(m_serialNumber.uid().rawValue(), uid);
    data.append(uid, 2);
    char firmware[2];
    qToLittleEndian<quint16>(m_firmwareVersion, firmware);
    data.append(firmware, 2);
    return data;
}

ManufacturerData SimulatedFob::manufacturerData() const
{
    return *ManufacturerData::fromData(advertisement());
}

std::optional<QByteArray> SimulatedFob::answerChallenge(const QByteArray& challenge) const
{
    const std::optional<DTU> answer = DTU::answer(challenge, m_encryptionKey, m_clock);
    if (!answer) {
        return std::nullopt;
    }
    return answer->encryptedData();
}

platform::BluetoothAdvertisement SimulatedFob::report() const
{
    platform::BluetoothAdvertisement report;
    report.manufacturerData = advertisement();
    return report;
}

platform::MemoryBluetoothPeripheral::GattTable SimulatedFob::gattTable()
{
    platform::MemoryBluetoothPeripheral::Characteristic exchange;
    const std::shared_ptr<QByteArray> challenge = m_lastChallenge;
    exchange.write = [challenge](const QByteArray& value) { *challenge = value; };
    exchange.read = [this, challenge] {
        if (m_answer) {
            return m_answer(*challenge);
        }
        return answerChallenge(*challenge).value_or(QByteArray());
    };
    platform::MemoryBluetoothPeripheral::GattTable table;
    table[GattServices::fobService().rawValue()][GattCharacteristics::quillmar().rawValue()] = exchange;
    return table;
}

} // namespace quillmar::test
