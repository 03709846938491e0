#pragma once

#include <QList>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/VaultSessions/VaultObjectStore.h"

namespace quillmar {

// What a state of the vault does to the loaded items once the items it changed are fetched: the items
// the answer left out and those its removals may delete leave the store, and the ids concerned are
// the ones to announce.
class VaultStateEffects {
public:
    // The changed items to fetch.
    static QList<VaultObjectId> toFetch(const VaultObjectStore::Changes& changes);
    // Of `ids`, those the fetch's answer left out.
    static QList<VaultObjectId> leftOut(const QList<VaultObjectId>& ids, const QList<VaultObjectId>& carriedIds);
    // Deletes the `missing` items and those the removals may delete from `store`; the ids the state
    // concerns (fetched, deleted, missing), each once, or none when it changed nothing.
    static QList<VaultObjectId> removeGone(
        VaultObjectStore& store, const VaultObjectStore::Changes& changes, const QList<VaultObjectId>& missing);
};

} // namespace quillmar
