#pragma once

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/PEM.h"

namespace quillmar {

// A user's vault key opened by one credential: the KEK, the CEK that seals the item keys, the vault's
// RSA private key (its PEM text as UTF-16LE bytes) and the nonce with which that key was sealed. It
// lives in memory only, and its secret buffers are zeroed when the last copy that holds them is
// dropped, so no opened key lingers in freed memory.
class DecryptedVaultKey {
public:
    DecryptedVaultKey(KeyEncryptionKey kek, ContentEncryptionKey cek, PEM::PrivateKey privateKey, Nonce nonce);
    DecryptedVaultKey(const DecryptedVaultKey&) = default;
    DecryptedVaultKey(DecryptedVaultKey&&) = default;
    DecryptedVaultKey& operator=(const DecryptedVaultKey& other);
    DecryptedVaultKey& operator=(DecryptedVaultKey&& other) noexcept;
    ~DecryptedVaultKey();

    const KeyEncryptionKey& KEK() const { return m_kek; }
    const ContentEncryptionKey& CEK() const { return m_cek; }
    const PEM::PrivateKey& privateKey() const { return m_privateKey; }
    const Nonce& nonce() const { return m_nonce; }

private:
    void wipe() noexcept;

    KeyEncryptionKey m_kek;
    ContentEncryptionKey m_cek;
    PEM::PrivateKey m_privateKey;
    Nonce m_nonce;
};

} // namespace quillmar
