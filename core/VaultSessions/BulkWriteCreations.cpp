#include "core/VaultSessions/BulkWriteCreations.h"

#include <utility>

namespace quillmar {

void BulkWriteCreations::noteUnanswered(const QList<VaultObjectId>& ids)
{
    m_unansweredCreations.unite(QSet<VaultObjectId>(ids.cbegin(), ids.cend()));
}

QList<VaultObjectId> BulkWriteCreations::unanswered() const
{
    return QList<VaultObjectId>(m_unansweredCreations.cbegin(), m_unansweredCreations.cend());
}

void BulkWriteCreations::answered(const QList<VaultObjectId>& ids)
{
    for (const VaultObjectId& id : ids) {
        m_unansweredCreations.remove(id);
    }
}

void BulkWriteCreations::noteWriting(const QList<VaultObjectId>& created)
{
    for (const VaultObjectId& id : created) {
        m_writing.emplace(id);
    }
}

void BulkWriteCreations::endWrite(const QList<VaultObjectId>& created, bool reloaded)
{
    for (const VaultObjectId& id : created) {
        const auto writing = m_writing.find(id);
        if (writing == m_writing.end()) {
            continue;
        }
        if (reloaded && !*writing) {
            m_createdForReload.insert(id);
        } else if (!reloaded && *writing) {
            m_releasedCreations.append(**writing);
        }
        m_writing.erase(writing);
    }
}

QList<VaultState::ChangeStatus> BulkWriteCreations::sortOut(VaultState& state)
{
    // The creation records of a bulk write's items: their writer reloads the whole vault. Those of a
    // write still running are kept, in case it ends without a reload.
    if (!m_createdForReload.isEmpty() || !m_writing.isEmpty()) {
        QList<VaultState::ChangeStatus> others;
        others.reserve(state.changedCreds.size());
        for (const VaultState::ChangeStatus& change : std::as_const(state.changedCreds)) {
            if (change.changeType != VaultState::ChangeType::created) {
                others.append(change);
                continue;
            }
            if (m_createdForReload.remove(change.credId)) {
                continue;
            }
            // Skipped once; the same record again is a state handed on anew after it failed.
            const auto writing = m_writing.find(change.credId);
            if (writing == m_writing.end() || (*writing && **writing != change)) {
                others.append(change);
            } else {
                *writing = change;
            }
        }
        state.changedCreds = std::move(others);
    }
    // The polling hands a state on again when applying it failed: the released records then wait for it.
    const QList<VaultState::ChangeStatus> released = std::exchange(m_releasedCreations, {});
    state.changedCreds.append(released);
    return released;
}

void BulkWriteCreations::putBack(const QList<VaultState::ChangeStatus>& released)
{
    m_releasedCreations = released + m_releasedCreations;
}

} // namespace quillmar
