#pragma once

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "base/Error.h"
#include "core/Account/LoginResponse.h"
#include "core/Crypto/PEM.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/VaultSessions/DecryptedVaultKey.h"

namespace quillmar {

class CachedKeyStore;
class Key;
class VaultKeyService;
class VaultWebProtocol;

// Decides how the account's vault key reaches a key being paired, and which recovery step the user
// must take when this computer cannot hand it over. It keeps no state between calls.
class PairingKeyService {
public:
    // The recovery roads; every other failure passes through unchanged.
    class PairingError : public Error {
    public:
        enum class Code {
            firstTimeAbort_1a,
            failedToDecryptWithCachedKeyData_1b,
            noPublickeyWithAdditionalPair_2b,
            keyEncryptionKeyCantDecrypt_2a,
        };

        static PairingError firstTimeAbort(PEM::PublicKey publicKey);
        static PairingError failedToDecryptWithCachedKeyData(PEM::PublicKey publicKey, const QString& underlying);
        static PairingError noPublicKeyWithAdditionalPair(const QString& underlying);
        static PairingError keyEncryptionKeyCantDecrypt(PEM::PublicKey publicKey, const QString& underlying);

        Code code() const { return m_code; }
        // The account's public key, on the roads that end in the recovery code.
        const std::optional<PEM::PublicKey>& publicKey() const { return m_publicKey; }
        QString errorTitle() const override { return QStringLiteral("Key Pairing Error"); }

    private:
        PairingError(Code code, QString message, std::optional<PEM::PublicKey> publicKey)
            : Error(std::move(message))
            , m_code(code)
            , m_publicKey(std::move(publicKey))
        {
        }

        Code m_code;
        std::optional<PEM::PublicKey> m_publicKey;
    };

    PairingKeyService(LoginResponse login, std::shared_ptr<VaultWebProtocol> vaultWeb,
        std::shared_ptr<CachedKeyStore> cachedKeys, std::shared_ptr<VaultKeyService> vaultKeyService);

    // Before a first-time pairing without a vault key at hand: passes when the account has no vault
    // yet or the cached key data still opens it.
    QCoro::Task<> checkFirstTimePair(LockId lockId);
    // After a first-time pairing; `vaultKey` is the one the recovery code opened, when it was asked for.
    QCoro::Task<> firstTimePair(std::shared_ptr<Key> key, std::optional<DecryptedVaultKey> vaultKey);
    QCoro::Task<> additionalPair(std::shared_ptr<Key> key);

private:
    // The account's vault public key; nothing when the account has no vault yet.
    QCoro::Task<std::optional<PEM::PublicKey>> vaultPublicKey();

    LoginResponse m_login;
    std::shared_ptr<VaultWebProtocol> m_vaultWeb;
    std::shared_ptr<CachedKeyStore> m_cachedKeys;
    std::shared_ptr<VaultKeyService> m_vaultKeyService;
};

} // namespace quillmar
