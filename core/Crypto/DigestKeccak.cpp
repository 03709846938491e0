#include "core/Crypto/DigestKeccak.h"

#include "core/Crypto/Bytes.h"

namespace quillmar {

namespace {

constexpr std::array<std::uint64_t, 24> roundConstants = {
    0x0000000000000001ULL,
    0x0000000000008082ULL,
    0x800000000000808AULL,
    0x8000000080008000ULL,
    0x000000000000808BULL,
    0x0000000080000001ULL,
    0x8000000080008081ULL,
    0x8000000000008009ULL,
    0x000000000000008AULL,
    0x0000000000000088ULL,
    0x0000000080008009ULL,
    0x000000008000000AULL,
    0x000000008000808BULL,
    0x800000000000008BULL,
    0x8000000000008089ULL,
    0x8000000000008003ULL,
    0x8000000000008002ULL,
    0x8000000000000080ULL,
    0x000000000000800AULL,
    0x800000008000000AULL,
    0x8000000080008081ULL,
    0x8000000000008080ULL,
    0x0000000080000001ULL,
    0x8000000080008008ULL,
};

// Rotation offsets of the rho step, indexed by lane x + 5y.
constexpr std::array<int, 25> rhoOffsets = {
    0,
    1,
    62,
    28,
    27,
    36,
    44,
    6,
    55,
    20,
    3,
    10,
    43,
    25,
    39,
    41,
    45,
    15,
    21,
    8,
    18,
    2,
    61,
    56,
    14,
};

} // namespace

KeccakSponge::KeccakSponge(int rate, std::uint8_t markByte)
    : m_rate(rate)
    , m_markByte(markByte)
{
}

void KeccakSponge::permute()
{
    auto& a = m_lanes;
    for (const std::uint64_t roundConstant : roundConstants) {
        // theta
        std::array<std::uint64_t, 5> c {};
        for (int x = 0; x < 5; ++x) {
            c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
        }
        for (int x = 0; x < 5; ++x) {
            const std::uint64_t d = c[(x + 4) % 5] ^ rotateLeft(c[(x + 1) % 5], 1);
            for (int y = 0; y < 25; y += 5) {
                a[y + x] ^= d;
            }
        }
        // rho and pi: lane (x, y) moves to (y, 2x + 3y)
        std::array<std::uint64_t, 25> b {};
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) {
                b[y + 5 * ((2 * x + 3 * y) % 5)] = rotateLeft(a[x + 5 * y], rhoOffsets[x + 5 * y]);
            }
        }
        // chi
        for (int y = 0; y < 25; y += 5) {
            for (int x = 0; x < 5; ++x) {
                a[y + x] = b[y + x] ^ (~b[y + (x + 1) % 5] & b[y + (x + 2) % 5]);
            }
        }
        // iota
        a[0] ^= roundConstant;
    }
}

void KeccakSponge::absorb(QByteArrayView block)
{
    const QList<std::uint64_t> words = Bytes::toUInt64Array(block);
    for (qsizetype i = 0; i < words.size(); ++i) {
        m_lanes[i] ^= words[i];
    }
    permute();
}

QByteArray KeccakSponge::update(QByteArrayView bytes, bool isLast)
{
    m_accumulated.append(bytes);
    if (isLast) {
        // Pad to a whole block: the domain byte in the first added byte, 0x80 in the last one
        // (both in the same byte when only one is added).
        const qsizetype padding = m_rate - m_accumulated.size() % m_rate;
        const qsizetype first = m_accumulated.size();
        m_accumulated.append(padding, '\0');
        m_accumulated[first] = char(m_accumulated[first] | m_markByte);
        m_accumulated[m_accumulated.size() - 1] = char(m_accumulated[m_accumulated.size() - 1] | 0x80);
    }
    const qsizetype whole = m_accumulated.size() - m_accumulated.size() % m_rate;
    for (const QByteArrayView block : batched(QByteArrayView(m_accumulated).first(whole), m_rate)) {
        absorb(block);
    }
    m_accumulated.remove(0, whole);
    if (!isLast) {
        return {};
    }
    // Every digest length is below the rate, so one squeeze suffices.
    QByteArray digest(digestLength(), Qt::Uninitialized);
    for (int i = 0; i < digestLength(); ++i) {
        digest[i] = char(m_lanes[i / 8] >> (8 * (i % 8)));
    }
    m_lanes.fill(0);
    return digest;
}

} // namespace quillmar
