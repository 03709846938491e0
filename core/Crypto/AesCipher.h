#pragma once

#include <QByteArray>

namespace quillmar {

// AES-GCM over OpenSSL, the one authenticated cipher of the product. The AES variant follows the key
// length (16, 24 or 32 bytes); the tag is always 16 bytes and travels appended to the ciphertext.
// Nonces of other than 12 bytes (the product uses 16) take GCM's general IV derivation. Stateless and
// safe to call from any thread. Failures throw `AesCipherError`.
class AesCipher {
public:
    static constexpr qsizetype TagLength = 16;

    // Ciphertext followed by the tag.
    static QByteArray sealGcm(
        const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext, const QByteArray& additionalData);

    // Checks the tag (the last 16 bytes of `sealed`) and returns the plaintext.
    static QByteArray openGcm(
        const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed, const QByteArray& additionalData);
};

} // namespace quillmar
