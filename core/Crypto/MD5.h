#pragma once

#include "core/Crypto/DigestEvp.h"

namespace quillmar {

// MD5 (RFC 1321): 64-byte blocks, 16-byte digest. Broken for collision resistance; it stays only
// where a protocol fixes it (the device key agreement's PBKDF2) and for checksumming.
class MD5 : public EvpDigest {
public:
    MD5();

    static constexpr int blockSize = 64;
    static constexpr int digestLength = 16;
};

} // namespace quillmar
