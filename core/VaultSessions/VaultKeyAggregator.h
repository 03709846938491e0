#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "core/Account/RequestAggregator.h"
#include "core/Account/VaultSessionCredential.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/VaultSessions/DecryptedVaultKey.h"

namespace quillmar {

class LocalLockId;
class User;
class UserStore;
class VaultWebProtocol;

// The choice of the credential that unwraps a user's vault key: the remembered one first, while it is
// still among the user's credentials (a frozen or removed key no longer unwraps), then the others in
// order, remembering the one that works. Only a credential's own failure (the service does not know
// its key or this lock, or its key opens nothing) moves on to the next; every other failure reaches
// the caller at once and changes nothing. Runs on the main thread, where the user is written.
class VaultKeyAggregator {
public:
    struct ValidVaultKey {
        DecryptedVaultKey key;
        VaultSessionCredential credential;
    };

    VaultKeyAggregator(std::shared_ptr<User> user, std::shared_ptr<VaultWebProtocol> web,
        std::shared_ptr<LocalLockId> localLockId, std::weak_ptr<UserStore> store);

    // The user's key, unwrapped anew with the credential that works.
    QCoro::Task<DecryptedVaultKey> getVaultKey();
    // The user's key, unwrapped once for every caller that asks while none is held; a session
    // opening hands its key over by setting the aggregator's value.
    QCoro::Task<DecryptedVaultKey> vaultKey();
    RequestAggregator<DecryptedVaultKey>& aggregator() { return m_aggregator; }

    // This computer's lock id; throws KeychainError when the keychain cannot give one.
    static LockId requireLocalLockId(const LocalLockId& localLockId);

    // Throws VaultSessionManagerError `noKey` when no credential works, after forgetting the
    // remembered credential and, when this computer's own credential was refused, its own key;
    // the users are then saved. A newly remembered credential is saved too. Saves run after the
    // call returns, on the store's thread.
    static QCoro::Task<ValidVaultKey> getValidVaultKey(
        std::shared_ptr<User> user, VaultWebProtocol& web, LockId lockId, std::shared_ptr<UserStore> store);

    // The unwrap with one credential.
    static QCoro::Task<DecryptedVaultKey> getVaultKey(std::shared_ptr<User> user, VaultSessionCredential credential,
        VaultWebProtocol& web, LockId lockId, bool* kekOpened = nullptr);

private:
    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultWebProtocol> m_web;
    std::shared_ptr<LocalLockId> m_localLockId;
    // The store holds the user, whose session manager holds this: not owned.
    std::weak_ptr<UserStore> m_store;
    RequestAggregator<DecryptedVaultKey> m_aggregator;
};

} // namespace quillmar
