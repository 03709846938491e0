#pragma once

#include <cstdint>
#include <memory>

#include "core/Crypto/DigestUpdatable.h"

using EVP_MD = struct evp_md_st;

namespace quillmar {

// SHA-3 (FIPS 202) and the original Keccak variants, which differ only in the domain byte.
class SHA3 : public Updatable {
public:
    enum class Variant { sha224, sha256, sha384, sha512, keccak224, keccak256, keccak384, keccak512 };

    explicit SHA3(Variant variant);
    ~SHA3() override;

    // The rate in bytes, which is also the block size HMAC uses.
    static int blockSize(Variant variant);
    static int digestLength(Variant variant) { return (200 - blockSize(variant)) / 2; }
    static int outputLength(Variant variant) { return digestLength(variant) * 8; }
    static std::uint8_t markByte(Variant variant);
    static bool isKeccak(Variant variant) { return markByte(variant) == 0x01; }
    // OpenSSL's digest for the SHA-3 variants; null for Keccak, which OpenSSL 3.0 lacks.
    static const EVP_MD* evpMd(Variant variant);
    static const char* evpName(Variant variant);

    Variant variant() const { return m_variant; }
    int blockSize() const { return blockSize(m_variant); }
    int digestLength() const { return digestLength(m_variant); }

    QByteArray update(QByteArrayView bytes, bool isLast = false) override;

private:
    Variant m_variant;
    std::unique_ptr<Updatable> m_engine;
};

} // namespace quillmar
