#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/Foundation/AccountIdentifiers.h"
#include "tests/support/FakeVault.h"
#include "tests/support/FakeWebService.h"

namespace quillmar {
class LocalLockId;
class NetworkingClient;
class NotificationCenter;
class SignedKeyCheck;
class User;
class UserStore;
class VaultObject;
class VaultObjectCache;
class VaultSessionManager;
namespace platform {
class MemoryKeychain;
} // namespace platform
} // namespace quillmar

namespace quillmar::test {

// Accounts of the fake web service's vault signed in on this computer, each with its real vault
// session manager: what a screen model needs to be tested against the service end to end. The
// accounts have a fob credential and this computer's lock; items are added through `vault()`. Event
// reports ("/api/log-event") are answered with success and recorded.
class SignedInVault {
public:
    SignedInVault();
    // Ends every vault it opened.
    ~SignedInVault();

    FakeWebService& service() { return *m_service; }
    FakeVault& vault() { return *m_vault; }
    NotificationCenter& notifications() { return *m_center; }
    // The check every signed-in manager uses, vouched for by the fake service's key.
    const std::shared_ptr<SignedKeyCheck>& signedKeys() const { return m_signedKeys; }
    // A client of the service, for what is sent outside the session manager (event reports).
    std::shared_ptr<NetworkingClient> client() const { return m_client; }
    // The item cache every signed-in account's session fills.
    std::shared_ptr<VaultObjectCache> cache() const { return m_cache; }

    // Adds the account to the service (with a fob credential and this computer's lock) and signs it in.
    std::shared_ptr<User> signIn(const UserId& id, const QString& email, const QString& name, int rsaFixture = 1);
    std::shared_ptr<VaultSessionManager> managerOf(const User& user) const;

    // Answers "/api/login" for the account with `password` as its password, and with -22 (a wrong
    // password) for any other: what a screen that asks for the account's password signs in with.
    void answerLogins(const UserId& id, const QString& email, const QString& name, const QString& password);
    // The events reported to the event log, oldest first, each as "<event> <website>".
    QStringList loggedEvents() const;
    // Loads the account's vault as the service holds it now; the item with `credId`, when it is there.
    std::shared_ptr<VaultObject> reloaded(const User& user, const VaultObjectId& credId) const;

    int requestsTo(const QString& endpoint) const
    {
        return int(m_service->requestsTo(QStringLiteral("/api/") + endpoint).size());
    }

private:
    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<FakeVault> m_vault;
    std::shared_ptr<NetworkingClient> m_client;
    std::shared_ptr<platform::MemoryKeychain> m_keychain;
    std::shared_ptr<LocalLockId> m_localLockId;
    std::shared_ptr<VaultObjectCache> m_cache;
    std::shared_ptr<UserStore> m_store;
    std::unique_ptr<NotificationCenter> m_center;
    std::shared_ptr<SignedKeyCheck> m_signedKeys;
    QList<std::shared_ptr<VaultSessionManager>> m_managers;
};

} // namespace quillmar::test
