#include "core/VaultSessions/VaultObjectStore.h"

#include <algorithm>
#include <tuple>

#include <QSet>

#include "core/Foundation/ListEdit.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectSorter.h"

namespace quillmar {

namespace {

// Each item put in or taken out of the kept order moves the list's tail once (a memory move of a
// pointer pair an item, a tenth of a millisecond for 100,000) and finds its place in a few dozen
// comparisons; one sort of 100,000 items takes tens of milliseconds. Past this many items coming or
// going between two reads (a full download, an import, a sync that brought many) the order is made
// anew instead.
constexpr qsizetype BulkMembershipChanges = 128;

using StoreItem = std::shared_ptr<VaultObject>;

bool storeOrder(const StoreItem& a, const StoreItem& b)
{
    return *a < *b;
}

// Where `object` stands in `objects`, which are in the item order apart from items changed in place
// (which the caller has checked): found among its equals by a binary search, else by a walk.
qsizetype storeIndexOf(const QList<StoreItem>& objects, const VaultObject* object)
{
    const auto same = [object](const StoreItem& item) { return item.get() == object; };
    auto from = std::lower_bound(objects.cbegin(), objects.cend(), object,
        [](const StoreItem& item, const VaultObject* wanted) { return *item < *wanted; });
    for (auto at = from; at != objects.cend() && !(*object < **at); ++at) {
        if (same(*at)) {
            return at - objects.cbegin();
        }
    }
    const auto found = std::find_if(objects.cbegin(), objects.cend(), same);
    return found == objects.cend() ? -1 : found - objects.cbegin();
}

// `objects` in a list that can be changed without copying it: `spare`, an earlier order that no one
// else holds, made alike by the few items it differs in; else `objects` itself, which the first
// change copies.
QList<StoreItem> spareCopyOf(const QList<StoreItem>& objects, QList<StoreItem> spare)
{
    if (!spare.isDetached()) {
        return objects;
    }
    const ListEdit edit = ListEdit::between(std::as_const(spare), objects);
    if (edit.gone + edit.came > BulkMembershipChanges) {
        return objects;
    }
    eraseInPlace(spare, edit.head, edit.gone);
    for (qsizetype at = edit.head; at < edit.head + edit.came; ++at) {
        insertInPlace(spare, at, objects[at]);
    }
    return spare;
}

} // namespace

VaultObjectStore::VaultObjectStore(const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId,
    std::shared_ptr<VaultObjectCache> vaultObjectCache)
    : m_userId(userId)
    , m_vaultObjectCache(std::move(vaultObjectCache))
{
    m_store.reserve(objects.size());
    for (const auto& object : objects) {
        m_store.insert(object->credId(), object);
    }
    m_vaultObjectCache->replaceAllWithVaultObjects(objects, m_userId);
}

VaultObjectStore::Prepared VaultObjectStore::prepare(const QList<std::shared_ptr<VaultObject>>& objects,
    const UserId& userId, std::optional<VaultObjectCache::UserItems> cached)
{
    Prepared prepared;
    prepared.store.reserve(objects.size());
    for (const auto& object : objects) {
        prepared.store.insert(object->credId(), object);
    }
    // The order a first read would make from this very table.
    std::tie(prepared.sorted, prepared.spare) = withSpare(VaultObjectSorter::sortedByTitle(prepared.store.values()));
    prepared.summaries = VaultObjectCache::summariesOf(objects, userId);
    if (cached) {
        const bool equal = *cached == prepared.summaries;
        prepared.compared = VaultObjectCache::ComparedSummaries { std::move(*cached), equal };
    }
    return prepared;
}

VaultObjectStore::VaultObjectStore(
    Prepared prepared, const UserId& userId, std::shared_ptr<VaultObjectCache> vaultObjectCache)
    : m_store(std::move(prepared.store))
    , m_sorted(SortedSnapshot { std::move(prepared.sorted), {}, {}, {}, std::move(prepared.spare) })
    , m_userId(userId)
    , m_vaultObjectCache(std::move(vaultObjectCache))
{
    m_vaultObjectCache->replaceAllWithSummaries(std::move(prepared.summaries), m_userId, std::move(prepared.compared));
}

void VaultObjectStore::merge(const VaultObjectStore& other)
{
    for (auto it = m_store.begin(); it != m_store.end(); ++it) {
        const auto previous = other.m_store.value(it.key());
        if (previous && !previous->users().isEmpty()) {
            it.value()->setUsers(previous->users());
        }
    }
}

QList<std::shared_ptr<VaultObject>> VaultObjectStore::addVaultObjects(
    const QList<std::shared_ptr<VaultObject>>& objects)
{
    QList<std::shared_ptr<VaultObject>> result;
    result.reserve(objects.size());
    for (const auto& object : objects) {
        auto found = m_store.find(object->credId());
        if (found != m_store.end()) {
            // The same object may be given twice, or be the stored one; updating it from itself is a no-op.
            if (found.value() != object) {
                found.value()->update(*object);
            }
            if (m_sorted) {
                m_sorted->changed.append(found.value().get());
            }
            result.append(found.value());
        } else {
            m_store.insert(object->credId(), object);
            result.append(object);
            orderGains(object);
        }
    }
    ++m_revision;
    m_vaultObjectCache->updateVaultObjects(objects, m_userId);
    return result;
}

std::shared_ptr<VaultObject> VaultObjectStore::vaultObject(const VaultObjectId& id) const
{
    return m_store.value(id);
}

QList<std::shared_ptr<VaultObject>> VaultObjectStore::getVaultObjects(const QList<VaultObjectId>& ids) const
{
    QList<std::shared_ptr<VaultObject>> result;
    QSet<VaultObjectId> seen;
    for (const VaultObjectId& id : ids) {
        const auto found = m_store.constFind(id);
        if (found != m_store.cend() && !seen.contains(id)) {
            seen.insert(id);
            result.append(found.value());
        }
    }
    return result;
}

bool VaultObjectStore::isOwnedBySignedInUser(const VaultObject& object) const
{
    const auto& users = object.users();
    return std::any_of(users.begin(), users.end(), [&object](const VaultUser& user) {
        return user.permission() == VaultUser::PermissionOptions::owner && user.userId() == object.userId();
    });
}

VaultObjectStore::Changes VaultObjectStore::applyChanges(
    const QHash<VaultObjectId, QList<VaultState::ChangeStatus>>& changes) const
{
    using Type = VaultState::ChangeType;
    Changes result;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const auto stored = m_store.value(it.key());
        for (const VaultState::ChangeStatus& change : it.value()) {
            switch (change.changeType) {
            case Type::created:
            case Type::updated:
            case Type::unknown:
                result.download.append(change);
                break;
            case Type::dropped:
            case Type::deleted:
                if (stored) {
                    result.removal.append(change);
                }
                break;
            case Type::shared:
                result.share.append(change);
                if (!stored || !isOwnedBySignedInUser(*stored)) {
                    result.download.append(change);
                }
                break;
            }
        }
    }
    return result;
}

void VaultObjectStore::deleteObject(const VaultObject& object)
{
    const VaultObjectId id = object.credId();
    if (const StoreItem held = m_store.take(id)) {
        orderLoses(held);
    }
    ++m_revision;
    m_vaultObjectCache->deleteVaultObjects({ id }, m_userId);
}

void VaultObjectStore::deleteObjects(const QList<VaultObjectId>& ids)
{
    for (const VaultObjectId& id : ids) {
        if (const StoreItem held = m_store.take(id)) {
            orderLoses(held);
        }
    }
    ++m_revision;
    m_vaultObjectCache->deleteVaultObjects(ids, m_userId);
}

void VaultObjectStore::orderGains(const std::shared_ptr<VaultObject>& object)
{
    if (!m_sorted) {
        return;
    }
    if (m_sorted->added.size() + m_sorted->removed.size() >= BulkMembershipChanges) {
        m_sorted.reset();
        return;
    }
    m_sorted->added.append(object);
}

void VaultObjectStore::orderLoses(const std::shared_ptr<VaultObject>& object)
{
    if (!m_sorted) {
        return;
    }
    if (m_sorted->added.size() + m_sorted->removed.size() >= BulkMembershipChanges) {
        m_sorted.reset();
        return;
    }
    // One that came since the last read never entered the order.
    if (const qsizetype at = m_sorted->added.indexOf(object); at >= 0) {
        m_sorted->added.removeAt(at);
        return;
    }
    m_sorted->removed.append(object.get());
}

void VaultObjectStore::wipe()
{
    for (const std::shared_ptr<VaultObject>& object : std::as_const(m_store)) {
        object->wipeSecrets();
    }
    m_store.clear();
    m_siteIndex.reset();
    m_sorted.reset();
    ++m_revision;
}

QList<std::shared_ptr<VaultObject>> VaultObjectStore::cachedObjects() const
{
    return m_store.values();
}

QList<std::shared_ptr<VaultObject>> VaultObjectStore::sortedCachedObjects() const
{
    if (!m_sorted) {
        m_sorted = SortedSnapshot {};
        sortAnew(VaultObjectSorter::sortedByTitle(cachedObjects()));
        return m_sorted->objects;
    }
    QList<StoreItem>& objects = m_sorted->objects;
    const QList<const VaultObject*> changed = std::exchange(m_sorted->changed, {});
    const QList<StoreItem> added = std::exchange(m_sorted->added, {});
    const QList<const VaultObject*> removed = std::exchange(m_sorted->removed, {});
    // A few changed items are found and looked at beside their neighbours; many are checked in one
    // pass over the whole order. An item that left its place has the order made anew, with the
    // store's items as they are now.
    constexpr qsizetype FewChanged = 16;
    bool inPlace = changed.size() <= FewChanged;
    for (qsizetype c = 0; inPlace && c < changed.size(); ++c) {
        const auto at = std::find_if(objects.cbegin(), objects.cend(),
            [item = changed[c]](const StoreItem& object) { return object.get() == item; });
        if (at == objects.cend()) {
            continue;
        }
        inPlace
            = (at == objects.cbegin() || !(**at < **(at - 1))) && (at + 1 == objects.cend() || !(**(at + 1) < **at));
    }
    if (!inPlace) {
        sortAnew(VaultObjectSorter::sortedByTitle(added.isEmpty() && removed.isEmpty() ? objects : cachedObjects()));
        return objects;
    }
    if (removed.isEmpty() && added.isEmpty()) {
        return objects;
    }
    // The order holds: what went is taken out and what came put in, each at its place.
    QList<StoreItem> next = spareCopyOf(objects, std::exchange(m_sorted->spare, {}));
    for (const VaultObject* object : removed) {
        if (const qsizetype at = storeIndexOf(next, object); at >= 0) {
            eraseInPlace(next, at, 1);
        }
    }
    for (const StoreItem& object : added) {
        insertInPlace(next, std::upper_bound(next.cbegin(), next.cend(), object, storeOrder) - next.cbegin(), object);
    }
    m_sorted->spare = std::exchange(objects, std::move(next));
    return objects;
}

void VaultObjectStore::sortAnew(QList<std::shared_ptr<VaultObject>> sorted) const
{
    std::tie(m_sorted->objects, m_sorted->spare) = withSpare(std::move(sorted));
}

std::pair<QList<StoreItem>, QList<StoreItem>> VaultObjectStore::withSpare(QList<StoreItem> sorted)
{
    // The spare is copied now, with the sort, so that the first edit after a vault opened is as quick
    // as the ones after it. Both have room for the items a few edits add, as each becomes the spare in
    // turn.
    sorted.reserve(sorted.size() + BulkMembershipChanges);
    QList<StoreItem> spare;
    spare.reserve(sorted.capacity());
    spare.append(sorted);
    return { std::move(sorted), std::move(spare) };
}

bool VaultObjectStore::isCurrent(const SiteIndexSnapshot& snapshot) const
{
    return snapshot.revision == m_revision && snapshot.index->readsCurrentUsages();
}

std::shared_ptr<const VaultObjectIndex> VaultObjectStore::siteIndex() const
{
    if (m_siteIndex && isCurrent(*m_siteIndex)) {
        return m_siteIndex->index;
    }
    auto index = m_siteIndex ? std::make_shared<const VaultObjectIndex>(sortedCachedObjects(), *m_siteIndex->index)
                             : std::make_shared<const VaultObjectIndex>(sortedCachedObjects());
    m_siteIndex = SiteIndexSnapshot { m_revision, std::move(index) };
    return m_siteIndex->index;
}

} // namespace quillmar
