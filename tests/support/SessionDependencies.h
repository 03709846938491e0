#pragma once

#include <memory>

#include "core/Account/TwoFactorClient.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultWeb/VaultWebClient.h"

namespace quillmar::test {

// A session manager's dependencies on the (fake) web service behind `client`, as the program gives
// them: the vault and two-factor protocols over that client, the client itself for the records of
// their own, and this computer's item cache, keychain, lock and account store.
inline VaultSessionManager::Dependencies sessionDependencies(const std::shared_ptr<NetworkingClient>& client,
    std::shared_ptr<VaultObjectCache> cache, std::shared_ptr<platform::Keychain> keychain,
    std::shared_ptr<LocalLockId> localLockId, std::shared_ptr<UserStore> store)
{
    VaultSessionManager::Dependencies dependencies;
    dependencies.web = std::make_shared<VaultWebClient>(client);
    dependencies.twoFactor = std::make_shared<TwoFactorClient>(client);
    dependencies.networkClient = client;
    dependencies.vaultObjectCache = std::move(cache);
    dependencies.keychain = std::move(keychain);
    dependencies.localLockId = std::move(localLockId);
    dependencies.userStore = std::move(store);
    return dependencies;
}

} // namespace quillmar::test
