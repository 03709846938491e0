#include "core/VaultSessions/VaultObjectCacheSummaries.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace vaultobjectcache {

// QUuid's own order, written out: the variant (a null id first, then by the top bits of the eighth
// byte), then the fields in turn. QUuid's comparison works out both variants out of line at every
// step, which filing a large vault pays over a hundred thousand times.
bool idPrecedes(const QUuid& a, const QUuid& b)
{
    const auto variant = [](const QUuid& id) {
        if (id.isNull()) {
            return -1;
        }
        const uchar top = id.data4[0];
        return (top & 0x80) == 0x00 ? 0 : (top & 0xC0) == 0x80 ? 2 : (top & 0xE0) == 0xC0 ? 6 : 7;
    };
    if (a.data4[0] != b.data4[0] || a.isNull() || b.isNull()) {
        const int left = variant(a);
        const int right = variant(b);
        if (left != right) {
            return left < right;
        }
    }
    if (a.data1 != b.data1) {
        return a.data1 < b.data1;
    }
    if (a.data2 != b.data2) {
        return a.data2 < b.data2;
    }
    if (a.data3 != b.data3) {
        return a.data3 < b.data3;
    }
    return std::lexicographical_compare(std::begin(a.data4), std::end(a.data4), std::begin(b.data4), std::end(b.data4));
}

} // namespace vaultobjectcache

// The summaries of `objects` by id. The map is filled in its own order, each entry placed after the
// last, so that filing does not search the tree; an id given twice keeps its last item, as inserting
// one by one does. Were the order above ever to differ from the map's, the map would only search.
VaultObjectCache::UserItems VaultObjectCacheSummaries::summariesOf(
    const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId)
{
    std::vector<const VaultObject*> inOrder;
    inOrder.reserve(size_t(objects.size()));
    for (const std::shared_ptr<VaultObject>& object : objects) {
        inOrder.push_back(object.get());
    }
    std::stable_sort(inOrder.begin(), inOrder.end(), [](const VaultObject* a, const VaultObject* b) {
        return vaultobjectcache::idPrecedes(a->credId().uuid().uuid(), b->credId().uuid().uuid());
    });
    VaultObjectCache::UserItems items;
    for (const VaultObject* object : inOrder) {
        items.insert(items.cend(), object->credId(), VaultObjectCacheItem::make(*object, userId));
    }
    return items;
}

} // namespace quillmar
