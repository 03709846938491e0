#pragma once

#include <memory>
#include <optional>

#include <QFuture>
#include <QMap>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/KeychainStorage.h"

namespace quillmar {

namespace platform {
class Keychain;
} // namespace platform

// The session id each user's vault holds, in the one keychain map that every user's manager shares.
class VaultSessionIdCache {
public:
    using SessionCache = QMap<UserId, VaultSessionId>;

    // Stores an empty map when the keychain has none.
    explicit VaultSessionIdCache(std::shared_ptr<platform::Keychain> keychain);

    // The user's cached id; none when the map holds none or cannot be read.
    std::optional<VaultSessionId> cached(const UserId& userId) const;
    // The same, read on a worker thread.
    QFuture<std::optional<VaultSessionId>> read(const UserId& userId) const;
    // Caches the user's id, or removes the user's entry for none.
    void store(const UserId& userId, const std::optional<VaultSessionId>& sessionId);
    // Removes the user's entry, whether or not a manager was ever made for the user.
    static void forget(const std::shared_ptr<platform::Keychain>& keychain, const UserId& userId);

private:
    static std::optional<VaultSessionId> sessionIdIn(
        const KeychainStorage<SessionCache>& storage, const UserId& userId);

    KeychainStorage<SessionCache> m_storage;
};

} // namespace quillmar
