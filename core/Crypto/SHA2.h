#pragma once

#include <optional>

#include "core/Crypto/DigestEvp.h"

namespace quillmar {

// The SHA-2 family of FIPS 180-4.
class SHA2 : public EvpDigest {
public:
    // Raw values are the digest sizes in bits.
    enum class Variant { Sha224 = 224, Sha256 = 256, Sha384 = 384, Sha512 = 512 };

    explicit SHA2(Variant variant);

    // The variant of a raw value, or nothing for any number but the four sizes.
    static std::optional<Variant> variantFromRawValue(int rawValue);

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

} // namespace quillmar
