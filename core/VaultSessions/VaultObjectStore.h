#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QHash>
#include <QList>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/Vault/VaultObjectIndex.h"
#include "core/Vault/VaultState.h"

namespace quillmar {

class VaultObject;

// The decrypted items of one user's vault, filed by item id, as the last full download left them and
// as later fetches and edits changed them. Every insertion and removal is passed on to the user's
// keychain-kept item cache so that the home screen's summaries follow the vault. Items are shared:
// a change made through the store is seen by every holder of the item. Used on the main thread only;
// `prepare` alone may run on any thread.
class VaultObjectStore {
public:
    // What a vault state's change records ask of the session manager.
    struct Changes {
        QList<VaultState::ChangeStatus> download;
        QList<VaultState::ChangeStatus> share;
        QList<VaultState::ChangeStatus> removal;
    };

    // Files `objects` (a later duplicate id replaces the earlier item) and makes the user's cached
    // summaries exactly those of `objects`.
    VaultObjectStore(const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId,
        std::shared_ptr<VaultObjectCache> vaultObjectCache);

    // What filing a large vault takes, made beforehand: the items by id, their order by title and the
    // user's summaries. A full download's items are filed so on a worker thread, which leaves the
    // window's thread only the hand-over.
    struct Prepared {
        QHash<VaultObjectId, std::shared_ptr<VaultObject>> store;
        QList<std::shared_ptr<VaultObject>> sorted;
        QList<std::shared_ptr<VaultObject>> spare;
        VaultObjectCache::UserItems summaries;
        // The summaries compared with the cached ones, when those were given.
        std::optional<VaultObjectCache::ComparedSummaries> compared;
    };
    // Reads the items only; touches no store and no cache. `cached` are the user's cached summaries
    // (VaultObjectCache::storedSummaries), compared here with the new ones.
    static Prepared prepare(const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId,
        std::optional<VaultObjectCache::UserItems> cached = std::nullopt);
    // The store of the prepared items, as the constructor above would file them, with the user's
    // cached summaries replaced by the prepared ones.
    VaultObjectStore(Prepared prepared, const UserId& userId, std::shared_ptr<VaultObjectCache> vaultObjectCache);

    const UserId& userId() const { return m_userId; }

    // Carries non-empty users lists over from the store this one replaces; a fresh download may have
    // come without them. Items only the other store holds are not added, and the cache is not told.
    void merge(const VaultObjectStore& other);
    // For each given item, the object the store now holds under its id: a stored item takes over
    // the given content and keeps its identity, a new one is filed as given.
    QList<std::shared_ptr<VaultObject>> addVaultObjects(const QList<std::shared_ptr<VaultObject>>& objects);
    std::shared_ptr<VaultObject> vaultObject(const VaultObjectId& id) const;
    // The stored items among `ids`, each once, in no defined order; unknown ids are skipped.
    QList<std::shared_ptr<VaultObject>> getVaultObjects(const QList<VaultObjectId>& ids) const;
    // Sorts change records (grouped by item id) into what to download, whose users to refresh and
    // what to remove. Reads the store only.
    Changes applyChanges(const QHash<VaultObjectId, QList<VaultState::ChangeStatus>>& changes) const;
    void deleteObject(const VaultObject& object);
    // Ids the store does not hold are still passed on to the cache.
    void deleteObjects(const QList<VaultObjectId>& ids);

    // In no defined order.
    QList<std::shared_ptr<VaultObject>> cachedObjects() const;
    // By title, then username, ignoring letter case. The order of the last read is kept, so that a
    // list refreshed after every change does not sort a large vault each time: a read looks only at
    // the items changed through the store since (sorting again when one of them left its place),
    // takes out the items that went and puts each item that came in at its place. Many items coming
    // or going at once (a full download, an import) sort all items anew instead.
    QList<std::shared_ptr<VaultObject>> sortedCachedObjects() const;
    qsizetype count() const { return m_store.size(); }
    // The items by site domain and passkey host, in the sorted order, so that a page's request looks
    // at the few items of its site. Kept current: rebuilt on the first read after the store changed
    // or after a held item's usages were changed in place by one of its other holders; a rebuild
    // parses only the addresses of items whose usages changed since the index it replaces.
    std::shared_ptr<const VaultObjectIndex> siteIndex() const;

    // At sign-out: every held item's secrets are overwritten (VaultObject::wipeSecrets) and the items
    // let go of. The item cache is not told.
    void wipe();

private:
    struct SiteIndexSnapshot {
        quint64 revision = 0;
        std::shared_ptr<const VaultObjectIndex> index;
    };

    bool isOwnedBySignedInUser(const VaultObject& object) const;
    bool isCurrent(const SiteIndexSnapshot& snapshot) const;

    QHash<VaultObjectId, std::shared_ptr<VaultObject>> m_store;
    // Counts insertions, updates and removals, so that the site index knows it is out of date.
    quint64 m_revision = 0;
    struct SortedSnapshot {
        QList<std::shared_ptr<VaultObject>> objects;
        // The items updated since the order was last checked.
        QList<const VaultObject*> changed;
        // The items filed and let go of since: put in and taken out at their places on the next read.
        QList<std::shared_ptr<VaultObject>> added;
        QList<const VaultObject*> removed;
        // The order handed out before `objects`. Once its holders have moved on to `objects`, the next
        // read brings it up to date in place instead of copying `objects`, which would take and later
        // drop a reference to every item (scattered through memory, the most of an edit in a large
        // vault).
        QList<std::shared_ptr<VaultObject>> spare;
    };
    // Notes an item filed or let go of for the kept order, or drops the order past a bulk change.
    void orderGains(const std::shared_ptr<VaultObject>& object);
    void orderLoses(const std::shared_ptr<VaultObject>& object);
    // Makes `sorted` the kept order, with a spare of its own.
    void sortAnew(QList<std::shared_ptr<VaultObject>> sorted) const;
    // `sorted` with room for a few edits, and its spare.
    static std::pair<QList<std::shared_ptr<VaultObject>>, QList<std::shared_ptr<VaultObject>>> withSpare(
        QList<std::shared_ptr<VaultObject>> sorted);
    mutable std::optional<SortedSnapshot> m_sorted;
    mutable std::optional<SiteIndexSnapshot> m_siteIndex;
    UserId m_userId;
    std::shared_ptr<VaultObjectCache> m_vaultObjectCache;
};

} // namespace quillmar
