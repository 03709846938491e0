#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QSet>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/VaultState.h"

namespace quillmar {

// The creation records of bulk writes (an import's items) in the vault's states: skipped while the
// write runs, dropped once its reload brought the items, handed to the next state when it ends without
// one; and the items of creations whose answer never came.
class BulkWriteCreations {
public:
    // Items of a sealed creation that failed without an answer saying what the service did.
    void noteUnanswered(const QList<VaultObjectId>& ids);
    QList<VaultObjectId> unanswered() const;
    bool hasUnanswered() const { return !m_unansweredCreations.isEmpty(); }
    // The ids were looked up at the service.
    void answered(const QList<VaultObjectId>& ids);
    // The items the service created for a bulk write that is still running.
    void noteWriting(const QList<VaultObjectId>& created);
    bool writesRunning() const { return !m_writing.isEmpty(); }
    // As `VaultSessionManager::endBulkWrite`.
    void endWrite(const QList<VaultObjectId>& created, bool reloaded);
    bool holdsReleased() const { return !m_releasedCreations.isEmpty(); }
    // A new session reports none of the old one's changes.
    void newSession() { m_createdForReload.clear(); }
    // No items are loaded: a later full load brings the current items, those of ended writes too.
    void dropReleased() { m_releasedCreations.clear(); }
    // Takes the creation records of bulk writes out of `state` and adds those released to it; the
    // released records taken, which `putBack` returns should the state fail to apply.
    QList<VaultState::ChangeStatus> sortOut(VaultState& state);
    void putBack(const QList<VaultState::ChangeStatus>& released);
    // The vault ended: no creation is looked up any more.
    void forgetUnanswered() { m_unansweredCreations.clear(); }

private:
    // Items whose next creation record is skipped: a reload after their bulk write brought them.
    QSet<VaultObjectId> m_createdForReload;
    // The items of bulk writes still running, each with its creation record once the session reported
    // it: skipped until the write ends, which says whether the item came with a reload.
    QHash<VaultObjectId, std::optional<VaultState::ChangeStatus>> m_writing;
    // Creation records skipped for a bulk write that ended without a reload: they go with the next state.
    QList<VaultState::ChangeStatus> m_releasedCreations;
    // The items of sealed creations that failed without an answer saying what the service did.
    QSet<VaultObjectId> m_unansweredCreations;
};

} // namespace quillmar
