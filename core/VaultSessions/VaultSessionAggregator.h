#pragma once

#include <memory>
#include <optional>

#include <QByteArray>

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

// Opens a user's vault sessions: unwraps the vault key with one of the user's credentials, registers
// this computer's lock with the web service for a challenge, signs it with the vault's RSA private key
// (SHA-512, PKCS #1 v1.5) and opens the session with the signature. One per session manager, used on
// the main thread; concurrent requests share one opening through `aggregator()`.
class VaultSessionAggregator {
public:
    VaultSessionAggregator(std::shared_ptr<User> user, std::shared_ptr<VaultWebProtocol> web,
        std::shared_ptr<LocalLockId> localLockId, std::weak_ptr<UserStore> store);

    // Opens a new session, every call; throws VaultSessionManagerError `needLogin` when the service
    // refuses the registration (-64), `noKey` when no credential unwraps the key, and every other
    // failure unchanged.
    QCoro::Task<VaultSessionId> openSession();
    // The registration step; the credential only names the attempt in the log.
    QCoro::Task<QByteArray> registerSession(VaultSessionCredential credential);

    // The current session, opened once for every caller that asks while none is held.
    QCoro::Task<VaultSessionId> session();

    // The signature with which every vault session opens: the registration's challenge signed with
    // the vault's RSA private key. Throws the signing's error.
    static QByteArray signChallenge(const DecryptedVaultKey& vaultKey, const QByteArray& challenge);

    // The key that the last opening unwrapped; kept also when the opening failed after the unwrap.
    const std::optional<DecryptedVaultKey>& vaultKey() const { return *m_vaultKey; }
    RequestAggregator<VaultSessionId>& aggregator() { return m_aggregator; }

private:
    LockId lockId() const;
    // The registration on its own, holding what it uses, so that it may outlive the aggregator.
    static QCoro::Task<QByteArray> registerWith(
        std::shared_ptr<VaultWebProtocol> web, UserId userId, LockId lockId, VaultSessionCredential credential);

    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultWebProtocol> m_web;
    std::shared_ptr<LocalLockId> m_localLockId;
    // The store holds the user, whose session manager holds this: not owned.
    std::weak_ptr<UserStore> m_store;
    // Shared with a running opening, which may outlive the aggregator.
    std::shared_ptr<std::optional<DecryptedVaultKey>> m_vaultKey = std::make_shared<std::optional<DecryptedVaultKey>>();
    RequestAggregator<VaultSessionId> m_aggregator;
};

} // namespace quillmar
