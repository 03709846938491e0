#pragma once

#include <QByteArray>

namespace quillmar {

// AES in ECB mode, as the Bluetooth key protocol fixes it for its single-block exchanges with fobs
// and phone keys. ECB leaks equal blocks and authenticates nothing: it exists only because the keys'
// firmware speaks it, and must not be used for anything else. Failures throw `AesCipherError`.
class AesEcbKeyProtocol {
public:
    enum class Padding { None, PKCS7 };

    static constexpr qsizetype BlockLength = 16;

    // Without padding the input must be whole 16-byte blocks; with PKCS #7 one to 16 bytes are added.
    static QByteArray encrypt(const QByteArray& key, const QByteArray& plaintext, Padding padding);
    static QByteArray decrypt(const QByteArray& key, const QByteArray& ciphertext, Padding padding);
};

} // namespace quillmar
