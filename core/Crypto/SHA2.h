#pragma once

#include <optional>

#include "base/EnumTable.h"
#include "core/Crypto/DigestEvp.h"

namespace quillmar {

// The SHA-2 family of FIPS 180-4.
class SHA2 : public EvpDigest {
public:
    // Raw values are the digest sizes in bits.
    enum class Variant { sha224 = 224, sha256 = 256, sha384 = 384, sha512 = 512 };

    explicit SHA2(Variant variant);

    static int digestLength(Variant variant) { return int(variant) / 8; }
    static int blockSize(Variant variant) { return int(variant) <= 256 ? 64 : 128; }
    static const EVP_MD* evpMd(Variant variant);
    static const char* evpName(Variant variant);

    Variant variant() const { return m_variant; }
    int size() const { return int(m_variant); }
    int digestLength() const { return digestLength(m_variant); }
    int blockSize() const { return blockSize(m_variant); }

private:
    Variant m_variant;
};

// Raw values are the digest sizes in bits; any other number is no variant.
template <>
inline constexpr auto enumTable<SHA2::Variant> = makeEnumTable<SHA2::Variant, int>(u"Variant",
    {
        { SHA2::Variant::sha224, 224 },
        { SHA2::Variant::sha256, 256 },
        { SHA2::Variant::sha384, 384 },
        { SHA2::Variant::sha512, 512 },
    });

} // namespace quillmar
