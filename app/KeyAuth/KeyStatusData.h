#pragma once

#include <optional>

#include "app/KeyAuth/ByteStreamDecoder.h"
#include "app/KeyAuth/ByteStreamEncoder.h"
#include "core/Crypto/AesKeys.h"
#include "core/Crypto/EncryptionKey.h"

namespace quillmar {

// What a phone key reports about itself after a salt: whether it is enabled, and the salt as it
// decrypted it. Plain layout: the flag byte, then the salt to the end.
struct KeyStatusData {
    bool isEnabled = false;
    Salt salt;

    void encode(ByteStreamEncoder& encoder) const;
    static KeyStatusData decode(ByteStreamDecoder& decoder);

    // Opens the sealed status of a notifyKeyStatus (AES-ECB with PKCS#7 under the key's AES key);
    // nothing, after an error line, when it does not open or holds no byte.
    static std::optional<KeyStatusData> fromEncrypted(const QByteArray& data, const EncryptionKey& encryptionKey);
    // The plain layout sealed the same way; nothing when encryption fails.
    std::optional<QByteArray> encrypted(const EncryptionKey& encryptionKey) const;

    QString description() const;
};

} // namespace quillmar
