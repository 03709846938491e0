#pragma once

#include <memory>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/PEM.h"

namespace quillmar {

// A user's vault key opened by one credential: the KEK, the CEK that seals the item keys, the vault's
// RSA private key (its PEM text as UTF-16LE bytes) and the nonce with which that key was sealed. It
// lives in memory only. Copies share one holder of the secrets, which zeroes their buffers when the
// last copy is let go of, on whichever thread that happens, so no opened key lingers in freed memory.
// A copy moved from keeps its key: moving copies.
class DecryptedVaultKey {
public:
    DecryptedVaultKey(KeyEncryptionKey kek, ContentEncryptionKey cek, PEM::PrivateKey privateKey, Nonce nonce);
    DecryptedVaultKey(const DecryptedVaultKey&) = default;
    DecryptedVaultKey& operator=(const DecryptedVaultKey&) = default;
    ~DecryptedVaultKey() = default;

    const KeyEncryptionKey& KEK() const { return m_secrets->kek; }
    const ContentEncryptionKey& CEK() const { return m_secrets->cek; }
    const PEM::PrivateKey& privateKey() const { return m_secrets->privateKey; }
    const Nonce& nonce() const { return m_secrets->nonce; }

private:
    struct Secrets {
        Secrets(KeyEncryptionKey openedKek, ContentEncryptionKey openedCek, PEM::PrivateKey openedPrivateKey,
            Nonce sealingNonce);
        Secrets(const Secrets&) = delete;
        Secrets& operator=(const Secrets&) = delete;
        ~Secrets();

        KeyEncryptionKey kek;
        ContentEncryptionKey cek;
        PEM::PrivateKey privateKey;
        Nonce nonce;
    };
    std::shared_ptr<const Secrets> m_secrets;
};

} // namespace quillmar
