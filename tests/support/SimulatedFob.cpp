#include "tests/support/SimulatedFob.h"

#include <QtEndian>

#include "core/KeyDevices/DTU.h"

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

} // namespace quillmar::test
