#pragma once

#include <memory>
#include <vector>

#include <QList>

#include "core/Vault/VaultObjectIndex.h"
#include "core/Vault/VaultUsage.h"

namespace quillmar {

class VaultObjectStore;

// The site index of each open vault, kept from one "list-vault-objects" request to the next while the
// vault holds the same items with the same usages: a page's request then looks at the few items of
// its site instead of reading every item's addresses and sorting the whole vault again (about
// 100 ms a request over 10,000 items). Whether anything changed is one pass over the store
// comparing pointers: the cache keeps a copy of each item's usage list, so a later change to an
// item's list detaches it into new storage and no longer compares equal. Main thread only.
class SiteIndexCache {
public:
    // The index over the store's items, in the store's sorted order (by title, then username, as at
    // the last rebuild); rebuilt when an item was added, removed or had its usages changed since.
    std::shared_ptr<const VaultObjectIndex> index(const std::shared_ptr<VaultObjectStore>& store);

    // The one cache of the bridge's list requests, whose handlers live for one request each.
    static SiteIndexCache& shared();

private:
    struct Entry {
        std::weak_ptr<VaultObjectStore> store;
        // The store's items in its own order when the index was built, and their usage lists then.
        QList<std::shared_ptr<VaultObject>> items;
        QList<QList<VaultUsage>> usages;
        std::shared_ptr<const VaultObjectIndex> index;
    };

    static bool unchanged(const Entry& entry, const QList<std::shared_ptr<VaultObject>>& items);

    std::vector<Entry> m_entries;
};

} // namespace quillmar
