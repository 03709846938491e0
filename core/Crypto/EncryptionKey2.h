#pragma once

#include <optional>

#include <QByteArray>

#include "core/Crypto/AesEcbKeyProtocol.h"
#include "core/Crypto/AesKeys.h"
#include "core/Crypto/EllipticCurve2.h"
#include "core/Crypto/Encryptable.h"

namespace quillmar {

// The AES key agreed with a browser extension (or set by the browser bridge), with its salt and
// local key pair. Seals and opens AES-GCM objects like every AES key; its AES-ECB operations throw
// `AesCipherError`. It has no JSON form.
class EncryptionKey2 {
public:
    using Padding = AesEcbKeyProtocol::Padding;

    explicit EncryptionKey2(AESKey key)
        : m_aesKey(std::move(key))
    {
    }

    EncryptionKey2(AESKey key, std::optional<Salt> salt, std::optional<EllipticCurve2> keyPair)
        : m_aesKey(std::move(key))
        , m_salt(std::move(salt))
        , m_keyPair(std::move(keyPair))
    {
    }

    // A key for previews and placeholders, agreed between two fresh key pairs. Throws `CryptoError`.
    static EncryptionKey2 throwaway();

    const AESKey& aesKey() const { return m_aesKey; }
    const std::optional<Salt>& salt() const { return m_salt; }
    const std::optional<EllipticCurve2>& keyPair() const { return m_keyPair; }

    template <Encryptable Plain> Encrypted<Plain> encrypt(const Plain& data, Padding padding) const
    {
        return Encrypted<Plain>(AesEcbKeyProtocol::encrypt(m_aesKey.rawValue(), encryptableBytes(data), padding));
    }

    template <Encryptable Plain> Plain decrypt(const Encrypted<Plain>& data, Padding padding) const
    {
        return encryptableFromBytes<Plain>(AesEcbKeyProtocol::decrypt(m_aesKey.rawValue(), data.rawValue(), padding));
    }

private:
    AESKey m_aesKey;
    std::optional<Salt> m_salt;
    std::optional<EllipticCurve2> m_keyPair;
};

inline const QByteArray& aesKeyBytes(const EncryptionKey2& key)
{
    return key.aesKey().rawValue();
}

} // namespace quillmar
