#include "core/KeyDevices/DTU.h"

#include "core/Crypto/SecureRandom.h"
#include "core/Foundation/QMLogger.h"

namespace quillmar {

namespace {

constexpr qsizetype BlockLength = 16;
constexpr qsizetype RandomOffset = 6;
constexpr qsizetype RandomLength = 8;

constexpr auto NoPadding = EncryptionKey::Padding::None;

// Compares without an early exit, so the time taken says nothing of where the bytes differ.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

} // namespace

std::optional<DTU> DTU::challenge(const EncryptionKey& encryptionKey)
{
    const QByteArray randomData = SecureRandom::randomBytes(RandomLength);
    QByteArray plaintext(BlockLength, '\0');
    plaintext.replace(RandomOffset, RandomLength, randomData);
    std::optional<EncryptedBlock> block = encryptionKey.encrypt(plaintext, NoPadding);
    if (!block) {
        return std::nullopt;
    }
    return DTU(randomData, std::move(*block));
}

std::optional<DTU> DTU::answer(const QByteArray& encryptedData, const EncryptionKey& encryptionKey, const Clock& clock)
{
    if (encryptedData.size() != BlockLength) {
        return std::nullopt;
    }
    std::optional<QByteArray> plaintext = encryptionKey.decrypt(EncryptedBlock(encryptedData), NoPadding);
    if (!plaintext || plaintext->size() != BlockLength || !writeDateToManufacturerData(clock.now(), *plaintext)) {
        return std::nullopt;
    }
    std::optional<EncryptedBlock> block = encryptionKey.encrypt(*plaintext, NoPadding);
    if (!block) {
        return std::nullopt;
    }
    return DTU(encryptedData.sliced(RandomOffset, RandomLength), std::move(*block));
}

std::optional<double> DTU::verify(const EncryptedBlock& answer, const EncryptionKey& encryptionKey, const Clock& clock) const
{
    const std::optional<QByteArray> plaintext = encryptionKey.decrypt(answer, NoPadding);
    if (!plaintext || plaintext->size() != BlockLength) {
        return std::nullopt;
    }
    if (!sameBytes(plaintext->sliced(RandomOffset, RandomLength), m_randomData)) {
        QMLogger::pairingCentral().error(u"Encryption Data does not match!");
        return std::nullopt;
    }
    const std::optional<QDateTime> fobDate = dateFromManufacturerData(*plaintext);
    if (!fobDate) {
        return std::nullopt;
    }
    QMLogger::pairingCentral().info(u"Fob date: %s", {fobDate->toString(Qt::ISODate)});
    return double(fobDate->msecsTo(clock.now())) / 1000.0;
}

} // namespace quillmar
