#include "core/VaultSessions/VaultObjectCache.h"

#include <utility>

#include <QCoreApplication>

#include "base/WorkerPool.h"
#include "core/Foundation/FreeMemory.h"
#include "core/Foundation/KeychainStorageKey.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCacheLoader.h"
#include "core/VaultSessions/VaultObjectCacheLookups.h"
#include "core/VaultSessions/VaultObjectCacheSummaries.h"
#include "core/VaultSessions/VaultObjectCacheWriteBehind.h"
#include "core/VaultSessions/VaultObjectCacheWriter.h"
#include "platform/Keychain/Keychain.h"

namespace quillmar {

QByteArray VaultObjectCache::encode(const Cache& cache)
{
    return VaultObjectCacheWriter::encode(cache);
}

VaultObjectCache::VaultObjectCache(std::shared_ptr<platform::Keychain> keychain, QObject* parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_storage(std::move(keychain), KeychainStorageKey::vaultObjectCache)
    , m_loader(std::make_unique<VaultObjectCacheLoader>(m_storage))
    , m_writeBehind(std::make_unique<VaultObjectCacheWriteBehind>(m_storage, m_cache))
{
    connect(m_loader.get(), &VaultObjectCacheLoader::readInBackground, this, &VaultObjectCache::finishLoading);
    connect(m_writeBehind.get(), &VaultObjectCacheWriteBehind::written, this, &VaultObjectCache::applyWaitingEdits);
    // The last changes reach the keychain before the program ends.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &VaultObjectCache::flush);
    }
}

VaultObjectCache::~VaultObjectCache()
{
    flush();
}

void VaultObjectCache::loadInBackground()
{
    m_loader->loadInBackground();
}

void VaultObjectCache::finishLoading()
{
    if (m_loader->isDone()) {
        return;
    }
    m_cache = m_loader->finish();
    applyWaitingEdits();
}

void VaultObjectCache::applyWaitingEdits()
{
    bool changed = false;
    for (const Edit& edit : std::exchange(m_waitingEdits, {})) {
        if (m_cache && edit(*m_cache)) {
            changed = true;
        }
    }
    if (changed) {
        m_writeBehind->noteChange();
        m_writeBehind->scheduleWrite();
    }
}

const VaultObjectCache::Cache* VaultObjectCache::summaries() const
{
    // Finishing the read and applying the changes that waited alter what this object holds, never
    // what it answers.
    auto* self = const_cast<VaultObjectCache*>(this);
    self->finishLoading();
    self->applyWaitingEdits();
    return m_cache ? &*m_cache : nullptr;
}

std::optional<bool> VaultObjectCache::change(Edit edit)
{
    // A change never waits for the keychain: before the summaries are read it starts their read,
    // and while they are read, or a write still encodes a copy of them (changing them now would copy
    // them whole), the change waits its turn.
    loadInBackground();
    if (m_loader->isRunning() || m_writeBehind->isRunning()) {
        m_waitingEdits.append(std::move(edit));
        return true;
    }
    if (!m_cache) {
        return std::nullopt;
    }
    const bool changed = edit(*m_cache);
    if (changed) {
        m_writeBehind->noteChange();
    }
    if (m_writeBehind->isDue()) {
        m_writeBehind->scheduleWrite();
    }
    return changed;
}

void VaultObjectCache::flush()
{
    if (m_loader->isRunning()) {
        finishLoading();
    }
    m_writeBehind->waitForRunningWrite();
    applyWaitingEdits();
    m_writeBehind->writeNow();
}

void VaultObjectCache::replaceAllWithVaultObjects(
    const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId)
{
    // Made now, from the items as they are; the summaries they replace may still be on their way.
    replaceAllWithSummaries(summariesOf(objects, userId), userId);
}

VaultObjectCache::UserItems VaultObjectCache::summariesOf(
    const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId)
{
    return VaultObjectCacheSummaries::summariesOf(objects, userId);
}

std::optional<VaultObjectCache::UserItems> VaultObjectCache::storedSummaries(const UserId& userId) const
{
    if (!m_loader->isDone() || !m_waitingEdits.isEmpty() || !m_cache) {
        return std::nullopt;
    }
    const auto stored = m_cache->constFind(userId);
    return stored == m_cache->cend() ? std::nullopt : std::optional(*stored);
}

void VaultObjectCache::replaceAllWithSummaries(
    UserItems items, const UserId& userId, std::optional<ComparedSummaries> compared)
{
    change([userId, items = std::move(items), compared = std::move(compared)](Cache& cache) mutable {
        // Each start of the application loads the vault anew, mostly to the summaries the keychain
        // already holds: those are not written again (for a large vault, megabytes every start). The
        // new ones are kept all the same, since their texts are the items' own rather than copies.
        const auto stored = cache.find(userId);
        bool changed = true;
        if (stored != cache.end()) {
            // Unchanged since they were compared (any change detaches them from the compared copy).
            changed = compared && stored->isSharedWith(compared->stored) ? !compared->equal : *stored != items;
        }
        compared.reset();
        if (stored == cache.end()) {
            cache.insert(userId, items);
            releaseFreeMemorySoon();
            return changed;
        }
        // The replaced summaries of a large vault lie scattered through memory, and are megabytes the
        // allocator would otherwise keep: let go of and handed back where the window does not wait.
        workerPool().start([replaced = std::exchange(*stored, items)]() mutable {
            replaced = {};
            releaseFreeMemorySoon();
        });
        return changed;
    });
    // Announced after the change, so that an observer that reads again sees the new summaries.
    Q_EMIT cacheChanged();
}

void VaultObjectCache::updateVaultObjects(const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId)
{
    QList<VaultObjectCacheItem> made;
    made.reserve(objects.size());
    for (const std::shared_ptr<VaultObject>& object : objects) {
        made.append(VaultObjectCacheItem::make(*object, userId));
    }
    change([userId, made](Cache& cache) {
        bool changed = !cache.contains(userId);
        UserItems& items = cache[userId];
        for (const VaultObjectCacheItem& item : made) {
            const auto stored = items.constFind(item.id);
            if (stored == items.cend() || *stored != item) {
                items.insert(item.id, item);
                changed = true;
            }
        }
        return changed;
    });
    Q_EMIT cacheChanged();
}

void VaultObjectCache::deleteVaultObjects(const QList<VaultObjectId>& ids, const UserId& userId)
{
    const std::optional<bool> changed = change([userId, ids](Cache& cache) {
        if (!cache.contains(userId)) {
            return false;
        }
        bool removed = false;
        UserItems& items = cache[userId];
        for (const VaultObjectId& id : ids) {
            // Asked first: removing from a map shared with a write in progress copies the map.
            if (items.contains(id)) {
                items.remove(id);
                removed = true;
            }
        }
        return removed;
    });
    if (changed) {
        Q_EMIT cacheChanged();
    }
}

void VaultObjectCache::removeUser(const UserId& userId)
{
    const std::optional<bool> changed
        = change([userId](Cache& cache) { return cache.contains(userId) && cache.remove(userId) > 0; });
    if (changed.value_or(false)) {
        Q_EMIT cacheChanged();
    }
}

QList<VaultObjectCacheItem> VaultObjectCache::allItems(const UserId& userId) const
{
    const Cache* cache = summaries();
    if (!cache) {
        return {};
    }
    return cache->value(userId).values();
}

QMap<QString, qsizetype> VaultObjectCache::allUsernameDict(
    const UserId& userId, bool emailOnly, bool includeShared) const
{
    const Cache* cache = summaries();
    const auto user = cache ? cache->constFind(userId) : Cache::const_iterator();
    if (!cache || user == cache->cend()) {
        return {};
    }
    // Read in place: an item form takes this snapshot as it opens, over every summary of the vault.
    return VaultObjectCacheLookups::usernameCounts(*user, emailOnly, includeShared);
}

QStringList VaultObjectCache::allUsernames(const UserId& userId, bool emailOnly, bool includeShared) const
{
    return VaultObjectCacheLookups::mostFrequentFirst(allUsernameDict(userId, emailOnly, includeShared));
}

QList<VaultObjectCacheItem> VaultObjectCache::favorites(const UserId& userId) const
{
    return VaultObjectCacheLookups::favorites(allItems(userId));
}

QList<VaultObjectCacheItem> VaultObjectCache::recentlyCreated(const UserId& userId) const
{
    return VaultObjectCacheLookups::newest(allItems(userId), &VaultObjectCacheItem::createdAt);
}

QList<VaultObjectCacheItem> VaultObjectCache::recentlyUpdated(const UserId& userId) const
{
    return VaultObjectCacheLookups::newest(allItems(userId), &VaultObjectCacheItem::updatedAt);
}

QList<VaultObjectCacheItem> VaultObjectCache::recentlyUsed(const UserId& userId) const
{
    return VaultObjectCacheLookups::newest(allItems(userId), &VaultObjectCacheItem::lastUsedAt);
}

QList<VaultObjectCacheItem> VaultObjectCache::frequentlyUsed(const UserId& userId) const
{
    return VaultObjectCacheLookups::frequentlyUsed(allItems(userId));
}

} // namespace quillmar
