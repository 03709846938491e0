#pragma once

// What the AES operations share of OpenSSL. Internal to core/Crypto.

#include <QtGlobal>

#include <openssl/evp.h>

#include "core/Crypto/AesCipherError.h"

namespace quillmar::detail {

enum class AesMode { Gcm, Ecb };

// The cipher for the mode and the key's length (16, 24 or 32 bytes), fetched once per process: an
// explicit fetch spares the provider lookup of every operation. Throws `InvalidKeySize` otherwise.
const EVP_CIPHER* aesCipher(AesMode mode, qsizetype keyLength);

// Clears this thread's OpenSSL error queue and throws.
[[noreturn]] void failAes(AesCipherErrorCode code);

} // namespace quillmar::detail
