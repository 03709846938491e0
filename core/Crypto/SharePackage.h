#pragma once

#include <variant>

#include <QJsonObject>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/Encryptable.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/PEM.h"

namespace quillmar {

// A vault item's key as the item's record carries it: sealed under the owning vault's CEK, or
// RSA-encrypted to the vault it was shared with until that vault accepts the share.
// JSON: {"aes": sealed object or "", "rsa": base64 or ""}.
class SharePackage {
public:
    struct Owned {
        GCMObject<AESKey> aes;
        friend bool operator==(const Owned&, const Owned&) = default;
    };
    struct Shared {
        Encrypted<AESKey> rsa;
        friend bool operator==(const Shared&, const Shared&) = default;
    };
    using KeyType = std::variant<Owned, Shared>;

    explicit SharePackage(GCMObject<AESKey> aes)
        : m_type(Owned { std::move(aes) })
    {
    }
    explicit SharePackage(Encrypted<AESKey> rsa)
        : m_type(Shared { std::move(rsa) })
    {
    }

    const KeyType& type() const { return m_type; }
    void setType(KeyType type) { m_type = std::move(type); }

    // Decrypts a shared item key with the receiving vault's private key and seals it under that
    // vault's CEK with a fresh nonce, ready for the owned form. Throws the first failure, logged.
    static GCMObject<AESKey> acceptShare(
        const Encrypted<AESKey>& rsa, const PEM::PrivateKey& privateKey, const ContentEncryptionKey& cek);

    // The same with a session's opened vault key; only its private key and CEK are read.
    template <typename VaultKeyValue>
    static GCMObject<AESKey> acceptShare(const Encrypted<AESKey>& rsa, const VaultKeyValue& vaultKey)
    {
        if constexpr (requires { vaultKey.privateKey(); }) {
            return acceptShare(rsa, vaultKey.privateKey(), vaultKey.CEK());
        } else {
            return acceptShare(rsa, vaultKey.privateKey, vaultKey.CEK);
        }
    }

    // Reads "aes" first and falls back to "rsa", logging each failure; throws the second one.
    static SharePackage fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const SharePackage&, const SharePackage&) = default;

private:
    KeyType m_type;
};

} // namespace quillmar
