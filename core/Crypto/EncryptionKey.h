#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>

#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/AesEcbKeyProtocol.h"
#include "core/Crypto/AesKeys.h"
#include "core/Crypto/EllipticCurve.h"
#include "core/Crypto/Encryptable.h"

namespace quillmar {

// The 16-byte AES key a key device shares with this computer, with the salt and local key pair it
// was agreed from. It seals and opens AES-GCM objects like every AES key (a vault's KEK arrives
// sealed under it) and encrypts the single blocks of the Bluetooth key protocol with AES-ECB, whose
// failures are an absent result. JSON: {"aesKey", "salt"?, "keyPair"?}.
class EncryptionKey {
public:
    using Padding = AesEcbKeyProtocol::Padding;

    explicit EncryptionKey(AESKey key)
        : m_aesKey(std::move(key))
    {
    }

    EncryptionKey(AESKey key, std::optional<Salt> salt, std::optional<EllipticCurve> keyPair)
        : m_aesKey(std::move(key))
        , m_salt(std::move(salt))
        , m_keyPair(std::move(keyPair))
    {
    }

    // A key for previews and placeholders, agreed between two fresh key pairs; nothing only when the
    // library fails.
    static std::optional<EncryptionKey> throwaway();

    const AESKey& aesKey() const { return m_aesKey; }
    const std::optional<Salt>& salt() const { return m_salt; }
    const std::optional<EllipticCurve>& keyPair() const { return m_keyPair; }
    const QByteArray& rawValue() const { return m_aesKey.rawValue(); }

    // AES-ECB of the key protocol; nothing on any failure (without padding: not whole 16-byte blocks).
    template <Encryptable Plain> std::optional<Encrypted<Plain>> encrypt(const Plain& data, Padding padding) const
    {
        try {
            return Encrypted<Plain>(AesEcbKeyProtocol::encrypt(rawValue(), encryptableBytes(data), padding));
        } catch (const AesCipherError&) {
            return std::nullopt;
        }
    }

    template <Encryptable Plain> std::optional<Plain> decrypt(const Encrypted<Plain>& data, Padding padding) const
    {
        try {
            return encryptableFromBytes<Plain>(AesEcbKeyProtocol::decrypt(rawValue(), data.rawValue(), padding));
        } catch (const AesCipherError&) {
            return std::nullopt;
        }
    }

    static EncryptionKey fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

private:
    AESKey m_aesKey;
    std::optional<Salt> m_salt;
    std::optional<EllipticCurve> m_keyPair;
};

inline const QByteArray& aesKeyBytes(const EncryptionKey& key)
{
    return key.rawValue();
}

} // namespace quillmar
