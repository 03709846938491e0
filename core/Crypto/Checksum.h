#pragma once

#include <cstdint>
#include <optional>

#include <QByteArrayView>

namespace quillmar {

// Table-driven cyclic redundancy checks. None fails; the tables are built at compile time.
class Checksum {
public:
    // CRC-32 of the reflected polynomial 0xEDB88320: with `reflect` the common zlib/ISO-HDLC form,
    // without it the unreflected (bzip2) form. The register starts at `seed`, else 0xFFFFFFFF.
    static std::uint32_t crc32(
        QByteArrayView message, std::optional<std::uint32_t> seed = std::nullopt, bool reflect = true);

    // CRC-32C (Castagnoli, reflected polynomial 0x82F63B78), seeded and reflected as `crc32`.
    static std::uint32_t crc32c(
        QByteArrayView message, std::optional<std::uint32_t> seed = std::nullopt, bool reflect = true);

    // CRC-16/ARC (reflected polynomial 0xA001): the register starts at `seed`, else 0, and is the
    // result without a final complement.
    static std::uint16_t crc16(QByteArrayView message, std::optional<std::uint16_t> seed = std::nullopt);
};

} // namespace quillmar
