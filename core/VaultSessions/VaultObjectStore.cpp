#include "core/VaultSessions/VaultObjectStore.h"

#include <algorithm>

#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectSorter.h"

namespace quillmar {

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
            ++m_membership;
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
    for (auto it = m_store.cbegin(); it != m_store.cend(); ++it) {
        if (ids.contains(it.key())) {
            result.append(it.value());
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
    m_store.remove(id);
    ++m_revision;
    ++m_membership;
    m_vaultObjectCache->deleteVaultObjects({ id }, m_userId);
}

void VaultObjectStore::deleteObjects(const QList<VaultObjectId>& ids)
{
    for (const VaultObjectId& id : ids) {
        m_store.remove(id);
    }
    ++m_revision;
    ++m_membership;
    m_vaultObjectCache->deleteVaultObjects(ids, m_userId);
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
    ++m_membership;
}

QList<std::shared_ptr<VaultObject>> VaultObjectStore::cachedObjects() const
{
    return m_store.values();
}

QList<std::shared_ptr<VaultObject>> VaultObjectStore::sortedCachedObjects() const
{
    if (!m_sorted || m_sorted->membership != m_membership) {
        m_sorted = SortedSnapshot { m_membership, VaultObjectSorter::sortedByTitle(cachedObjects()), {} };
        return m_sorted->objects;
    }
    QList<std::shared_ptr<VaultObject>>& objects = m_sorted->objects;
    const QList<const VaultObject*> changed = std::exchange(m_sorted->changed, {});
    // A few changed items are found and looked at beside their neighbours; many are checked in one
    // pass over the whole order.
    constexpr qsizetype FewChanged = 16;
    bool inPlace = changed.size() <= FewChanged;
    for (qsizetype c = 0; inPlace && c < changed.size(); ++c) {
        const auto at = std::find_if(objects.cbegin(), objects.cend(),
            [item = changed[c]](const std::shared_ptr<VaultObject>& object) { return object.get() == item; });
        if (at == objects.cend()) {
            continue;
        }
        inPlace
            = (at == objects.cbegin() || !(**at < **(at - 1))) && (at + 1 == objects.cend() || !(**(at + 1) < **at));
    }
    if (!inPlace) {
        objects = VaultObjectSorter::sortedByTitle(objects);
    }
    return objects;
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
