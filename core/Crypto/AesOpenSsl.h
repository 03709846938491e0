#pragma once

// What the AES operations share of OpenSSL. Internal to core/Crypto.

#include <QByteArrayView>
#include <QtGlobal>

#include <openssl/evp.h>

#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/OpenSslKeyHandles.h"

namespace quillmar::detail {

enum class AesMode { Gcm, Ecb };

// The cipher for the mode and the key's length (16, 24 or 32 bytes), fetched once per process: an
// explicit fetch spares the provider lookup of every operation. Throws `InvalidKeySize` otherwise.
const EVP_CIPHER* aesCipher(AesMode mode, qsizetype keyLength);

// Clears this thread's OpenSSL error queue and throws.
[[noreturn]] void failAes(AesCipherErrorCode code);

// An OpenSSL context for AES-GCM and what it was last set up for. A context that already holds the
// cipher of the next key only takes the new key and nonce, and one that already holds the key only
// the nonce: creating a context, and a key's schedule, cost more than opening a small item. The key
// is kept to be compared with the next one; it is overwritten with zeros at the end, and freeing the
// context cleanses the key schedule.
struct GcmContext {
    GcmContext() = default;
    ~GcmContext();
    GcmContext(const GcmContext&) = delete;
    GcmContext& operator=(const GcmContext&) = delete;

    openssl::CipherContext context;
    const EVP_CIPHER* cipher = nullptr;
    qsizetype nonceLength = 0;
    unsigned char key[32] = {};
    qsizetype keyLength = 0; // 0 while the context holds no key
};

// Sets `gcm` up to seal or open under `key` with `nonce`, and feeds it the additional data. Throws
// `InvalidKeySize` for a key of another length than 16, 24 or 32 bytes and `InvalidInput` for an
// empty nonce.
void startGcm(
    GcmContext& gcm, QByteArrayView key, QByteArrayView nonce, QByteArrayView additionalData, bool encrypting);

// Checks the tag (the last 16 bytes of `sealed`) and writes the plaintext, as long as the ciphertext
// before the tag, to `plaintext`. On a wrong tag the plaintext written is overwritten with zeros
// before `DecryptionFailed` is thrown.
void openGcm(GcmContext& gcm, QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
    QByteArrayView additionalData, char* plaintext);

} // namespace quillmar::detail
