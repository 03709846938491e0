#pragma once

#include <optional>

#include <QByteArray>

#include "core/Crypto/EncryptionKey.h"
#include "core/Foundation/Clock.h"
#include "core/KeyDevices/ManufacturerData.h"

namespace quillmar {

// The date and time update: one AES block each way that measures a fob's clock against ours. The
// challenge carries eight fresh random bytes; the answer carries the answering side's date and time
// and the same eight bytes, which tie it to this challenge.
class DTU {
public:
    // A new challenge; nothing when the cipher fails.
    static std::optional<DTU> challenge(const EncryptionKey& encryptionKey);
    // The answer to a received challenge block, with our own clock filled in; nothing unless the
    // block is exactly 16 bytes and the cipher works.
    static std::optional<DTU> answer(
        const QByteArray& encryptedData, const EncryptionKey& encryptionKey, const Clock& clock = Clock::system());

    // Seconds by which the answering clock is behind ours; nothing when the answer is not one block
    // or does not carry this challenge's random bytes (logged).
    std::optional<double> verify(
        const EncryptedBlock& answer, const EncryptionKey& encryptionKey, const Clock& clock = Clock::system()) const;

    const QByteArray& randomData() const { return m_randomData; }
    const EncryptedBlock& dtuData() const { return m_dtuData; }
    // The block to write or offer.
    const QByteArray& encryptedData() const { return m_dtuData.rawValue(); }

private:
    DTU(QByteArray randomData, EncryptedBlock dtuData)
        : m_randomData(std::move(randomData))
        , m_dtuData(std::move(dtuData))
    {
    }

    QByteArray m_randomData;
    EncryptedBlock m_dtuData;
};

} // namespace quillmar
