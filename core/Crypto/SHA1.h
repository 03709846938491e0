#pragma once

#include "core/Crypto/DigestEvp.h"

namespace quillmar {

// SHA-1 (FIPS 180-4): 64-byte blocks, 20-byte digest.
class SHA1 : public EvpDigest {
public:
    SHA1();

    static constexpr int blockSize = 64;
    static constexpr int digestLength = 20;
};

} // namespace quillmar
