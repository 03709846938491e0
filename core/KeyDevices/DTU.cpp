#include "core/KeyDevices/DTU.h"

#include "base/QMLogger.h"
#include "core/Crypto/AesEcbKeyProtocol.h"
#include "core/Crypto/Bytes.h"
#include "core/Crypto/SecureRandom.h"

namespace quillmar {

namespace {

constexpr qsizetype RandomOffset = 6;
constexpr qsizetype RandomLength = 8;
constexpr auto NoPadding = EncryptionKey::Padding::None;

} // namespace

std::optional<DTU> DTU::challenge(const EncryptionKey& encryptionKey)
{
    const QByteArray randomData = SecureRandom::randomBytes(RandomLength);
    QByteArray plaintext(AesEcbKeyProtocol::BlockLength, '\0');
    plaintext.replace(RandomOffset, RandomLength, randomData);
    std::optional<EncryptedBlock> block = encryptionKey.encrypt(plaintext, NoPadding);
    if (!block) {
        return std::nullopt;
    }
    return DTU(randomData, std::move(*block));
}

std::optional<DTU> DTU::answer(const QByteArray& encryptedData, const EncryptionKey& encryptionKey, const Clock& clock)
{
    if (encryptedData.size() != AesEcbKeyProtocol::BlockLength) {
        return std::nullopt;
    }
    std::optional<QByteArray> plaintext = encryptionKey.decrypt(EncryptedBlock(encryptedData), NoPadding);
    if (!plaintext || plaintext->size() != AesEcbKeyProtocol::BlockLength
        || !writeDateToManufacturerData(clock.now(), *plaintext)) {
        return std::nullopt;
    }
    std::optional<EncryptedBlock> block = encryptionKey.encrypt(*plaintext, NoPadding);
    if (!block) {
        return std::nullopt;
    }
    return DTU(encryptedData.sliced(RandomOffset, RandomLength), std::move(*block));
}

std::optional<double> DTU::verify(
    const EncryptedBlock& answer, const EncryptionKey& encryptionKey, const Clock& clock) const
{
    const std::optional<QByteArray> plaintext = encryptionKey.decrypt(answer, NoPadding);
    if (!plaintext || plaintext->size() != AesEcbKeyProtocol::BlockLength) {
        return std::nullopt;
    }
    if (!Bytes::constantTimeEquals(plaintext->sliced(RandomOffset, RandomLength), m_randomData)) {
        QMLogger::pairingCentral().error(u"Encryption Data does not match!");
        return std::nullopt;
    }
    const std::optional<QDateTime> fobDate = dateFromManufacturerData(*plaintext);
    if (!fobDate) {
        return std::nullopt;
    }
    QMLogger::pairingCentral().info(u"Fob date: %s", { fobDate->toString(Qt::ISODate) });
    return double(fobDate->msecsTo(clock.now())) / 1000.0;
}

} // namespace quillmar
