#include "core/Crypto/Checksum.h"

#include <array>

#include "core/Crypto/Bytes.h"

namespace quillmar {

namespace {

template <typename Word> constexpr std::array<Word, 256> makeTable(Word polynomial)
{
    std::array<Word, 256> table {};
    for (unsigned i = 0; i < 256; ++i) {
        Word entry = Word(i);
        for (int bit = 0; bit < 8; ++bit) {
            entry = (entry & 1) ? Word((entry >> 1) ^ polynomial) : Word(entry >> 1);
        }
        table[i] = entry;
    }
    return table;
}

constexpr auto table32 = makeTable<std::uint32_t>(0xEDB88320);
constexpr auto table32c = makeTable<std::uint32_t>(0x82F63B78);
constexpr auto table16 = makeTable<std::uint16_t>(0xA001);
static_assert(table16[1] == 0xC0C1);

std::uint32_t crc32Generic(const std::array<std::uint32_t, 256>& table, QByteArrayView message,
    std::optional<std::uint32_t> seed, bool reflect)
{
    std::uint32_t crc = seed.value_or(0xFFFFFFFF);
    for (const char c : message) {
        std::uint8_t byte = static_cast<std::uint8_t>(c);
        if (!reflect) {
            byte = reversed(byte);
        }
        crc = (crc >> 8) ^ table[(crc ^ byte) & 0xFF];
    }
    return reflect ? ~crc : ~reversed(crc);
}

} // namespace

std::uint32_t Checksum::crc32(QByteArrayView message, std::optional<std::uint32_t> seed, bool reflect)
{
    return crc32Generic(table32, message, seed, reflect);
}

std::uint32_t Checksum::crc32c(QByteArrayView message, std::optional<std::uint32_t> seed, bool reflect)
{
    return crc32Generic(table32c, message, seed, reflect);
}

std::uint16_t Checksum::crc16(QByteArrayView message, std::optional<std::uint16_t> seed)
{
    std::uint16_t crc = seed.value_or(0);
    for (const char c : message) {
        crc = std::uint16_t((crc >> 8) ^ table16[(crc ^ static_cast<std::uint8_t>(c)) & 0xFF]);
    }
    return crc;
}

} // namespace quillmar
