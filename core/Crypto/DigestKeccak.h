#pragma once

#include <array>
#include <cstdint>

#include "core/Crypto/DigestUpdatable.h"

namespace quillmar {

// The Keccak-f[1600] sponge of FIPS 202 with a choice of domain byte: 0x06 gives SHA-3, 0x01 the
// original Keccak submission that OpenSSL 3.0 does not offer (as used by Ethereum and others).
class KeccakSponge : public Updatable {
public:
    // `rate` in bytes (144, 136, 104 or 72); the digest is (200 - rate) / 2 bytes.
    KeccakSponge(int rate, std::uint8_t markByte);

    int rate() const { return m_rate; }
    int digestLength() const { return (200 - m_rate) / 2; }

    QByteArray update(QByteArrayView bytes, bool isLast = false) override;

private:
    void absorb(QByteArrayView block);
    void permute();

    int m_rate;
    std::uint8_t m_markByte;
    QByteArray m_accumulated;
    std::array<std::uint64_t, 25> m_lanes {};
};

} // namespace quillmar
