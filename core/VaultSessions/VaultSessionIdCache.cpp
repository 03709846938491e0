#include "core/VaultSessions/VaultSessionIdCache.h"

#include <QtConcurrent>

#include "base/WorkerPool.h"
#include "core/Foundation/KeychainStorageKey.h"

namespace quillmar {

VaultSessionIdCache::VaultSessionIdCache(std::shared_ptr<platform::Keychain> keychain)
    : m_storage(std::move(keychain), SessionCache(), KeychainStorageKey::vaultSessionCache)
{
}

std::optional<VaultSessionId> VaultSessionIdCache::sessionIdIn(
    const KeychainStorage<SessionCache>& storage, const UserId& userId)
{
    const std::optional<SessionCache> cache = storage.value();
    if (!cache || !cache->contains(userId)) {
        return std::nullopt;
    }
    return cache->value(userId);
}

std::optional<VaultSessionId> VaultSessionIdCache::cached(const UserId& userId) const
{
    return sessionIdIn(m_storage, userId);
}

// Every request reads the map, and the keychain daemon can be slow to answer (while it stores a
// large item, for one): the window's thread does not wait for it.
QFuture<std::optional<VaultSessionId>> VaultSessionIdCache::read(const UserId& userId) const
{
    return QtConcurrent::run(&workerPool(), [storage = m_storage, userId] { return sessionIdIn(storage, userId); });
}

// The map is shared by every user's manager: it is read and written back in one step, with no
// suspension in between, so one manager never writes back a map that lacks another's new entry.
void VaultSessionIdCache::store(const UserId& userId, const std::optional<VaultSessionId>& sessionId)
{
    try {
        m_storage.mutate([&](std::optional<SessionCache>& cache) {
            if (!cache) {
                return;
            }
            if (sessionId) {
                cache->insert(userId, *sessionId);
            } else {
                cache->remove(userId);
            }
        });
    } catch (const std::exception&) {
        // Logged by the storage; without the map the id is simply not cached.
    }
}

void VaultSessionIdCache::forget(const std::shared_ptr<platform::Keychain>& keychain, const UserId& userId)
{
    const KeychainStorage<SessionCache> storage(keychain, KeychainStorageKey::vaultSessionCache);
    try {
        storage.mutate([&](std::optional<SessionCache>& cache) {
            if (cache) {
                cache->remove(userId);
            }
        });
    } catch (const std::exception&) {
        // Logged by the storage.
    }
}

} // namespace quillmar
