#include "core/VaultSessions/VaultStateEffects.h"

#include <QSet>

#include "base/QMLogger.h"
#include "core/Vault/VaultState.h"

namespace quillmar {

QList<VaultObjectId> VaultStateEffects::toFetch(const VaultObjectStore::Changes& changes)
{
    QList<VaultObjectId> ids;
    ids.reserve(changes.download.size());
    for (const VaultState::ChangeStatus& change : changes.download) {
        ids.append(change.credId);
    }
    return ids;
}

QList<VaultObjectId> VaultStateEffects::leftOut(const QList<VaultObjectId>& ids, const QList<VaultObjectId>& carriedIds)
{
    QList<VaultObjectId> missing;
    const QSet<VaultObjectId> carried(carriedIds.cbegin(), carriedIds.cend());
    for (const VaultObjectId& id : ids) {
        if (!carried.contains(id)) {
            missing.append(id);
        }
    }
    return missing;
}

QList<VaultObjectId> VaultStateEffects::removeGone(
    VaultObjectStore& store, const VaultObjectStore::Changes& changes, const QList<VaultObjectId>& missing)
{
    if (!missing.isEmpty()) {
        store.deleteObjects(missing);
    }
    // Only the items a removal names are looked at: a poll of a large vault copies no list of them all.
    QList<VaultObjectId> named;
    for (const VaultState::ChangeStatus& change : changes.removal) {
        named.append(change.credId);
    }
    const QList<VaultObjectId> removed = VaultState::deletableCredIds(changes.removal, store.getVaultObjects(named));
    if (!removed.isEmpty()) {
        store.deleteObjects(removed);
    }

    QList<VaultObjectId> concerned;
    if (!changes.download.isEmpty() || !removed.isEmpty() || !missing.isEmpty()) {
        QMLogger::vault().info(u"Vault state: %ld updated, %ld deleted, %ld dropped",
            { changes.download.size(), removed.size(), missing.size() });
        QSet<VaultObjectId> seen;
        const auto add = [&](const VaultObjectId& id) {
            if (!seen.contains(id)) {
                seen.insert(id);
                concerned.append(id);
            }
        };
        for (const VaultState::ChangeStatus& change : changes.download) {
            add(change.credId);
        }
        for (const VaultObjectId& id : removed) {
            add(id);
        }
        for (const VaultObjectId& id : missing) {
            add(id);
        }
    }
    return concerned;
}

} // namespace quillmar
