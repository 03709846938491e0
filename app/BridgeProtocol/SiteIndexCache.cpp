#include "app/BridgeProtocol/SiteIndexCache.h"

#include <algorithm>

#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"

namespace quillmar {

SiteIndexCache& SiteIndexCache::shared()
{
    static SiteIndexCache cache;
    return cache;
}

bool SiteIndexCache::unchanged(const Entry& entry, const QList<std::shared_ptr<VaultObject>>& items)
{
    if (items.size() != entry.items.size()) {
        return false;
    }
    // The entry holds every item it lists, so no other item can have come to live at one's address;
    // the same list in the same order is the same set of items.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i) != entry.items.at(i) || items.at(i)->usages().constData() != entry.usages.at(i).constData()) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<const VaultObjectIndex> SiteIndexCache::index(const std::shared_ptr<VaultObjectStore>& store)
{
    // Vaults that ended (signed out, reloaded into a new store) let go of their items here.
    std::erase_if(m_entries, [](const Entry& entry) { return entry.store.expired(); });
    if (!store) {
        return std::make_shared<const VaultObjectIndex>();
    }
    const QList<std::shared_ptr<VaultObject>> items = store->cachedObjects();
    auto entry = std::find_if(
        m_entries.begin(), m_entries.end(), [&](const Entry& each) { return each.store.lock() == store; });
    if (entry != m_entries.end() && unchanged(*entry, items)) {
        return entry->index;
    }
    if (entry == m_entries.end()) {
        entry = m_entries.insert(m_entries.end(), Entry { store, {}, {}, nullptr });
    }
    entry->items = items;
    entry->usages.clear();
    entry->usages.reserve(items.size());
    for (const std::shared_ptr<VaultObject>& item : items) {
        entry->usages.append(item->usages());
    }
    // The order of the store's sorted view, so that equal titles and usernames come out as they did.
    QList<std::shared_ptr<VaultObject>> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const std::shared_ptr<VaultObject>& a, const std::shared_ptr<VaultObject>& b) { return *a < *b; });
    entry->index = std::make_shared<const VaultObjectIndex>(std::move(sorted));
    return entry->index;
}

} // namespace quillmar
