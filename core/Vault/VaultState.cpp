#include "core/Vault/VaultState.h"

#include <algorithm>
#include <array>

#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

// The kinds a collapsed list keeps at most one change of, in the order of the table below.
enum class ReducedChangeType { changed, shared, deleted };

bool earlier(const VaultState::ChangeStatus& a, const VaultState::ChangeStatus& b)
{
    return a.changedAt < b.changedAt;
}

} // namespace

QString VaultState::id() const
{
    return userId.description() + u'-' + sessionId.description();
}

QHash<VaultObjectId, QList<VaultState::ChangeStatus>> VaultState::reducedChanges() const
{
    QHash<VaultObjectId, QList<ChangeStatus>> changesPerItem;
    for (const ChangeStatus& change : changedCreds) {
        changesPerItem[change.credId].append(change);
    }
    for (auto it = changesPerItem.begin(); it != changesPerItem.end(); ++it) {
        it.value() = collapsedChanges(it.value());
    }
    return changesPerItem;
}

QList<VaultState::ChangeStatus> VaultState::collapsedChanges(const QList<ChangeStatus>& changes)
{
    QList<ChangeStatus> sorted = changes;
    std::stable_sort(sorted.begin(), sorted.end(), earlier);

    std::array<std::optional<ChangeStatus>, 3> table;
    const auto slot
        = [&table](ReducedChangeType kind) -> std::optional<ChangeStatus>& { return table[static_cast<size_t>(kind)]; };
    for (const ChangeStatus& change : std::as_const(sorted)) {
        switch (change.changeType) {
        case ChangeType::deleted:
        case ChangeType::dropped:
            table.fill(std::nullopt);
            slot(ReducedChangeType::deleted) = change;
            break;
        case ChangeType::created:
        case ChangeType::updated:
            slot(ReducedChangeType::deleted).reset();
            slot(ReducedChangeType::changed) = change;
            break;
        case ChangeType::unknown:
            slot(ReducedChangeType::changed) = change;
            break;
        case ChangeType::shared:
            slot(ReducedChangeType::shared) = change;
            break;
        }
    }

    QList<ChangeStatus> collapsed;
    for (const std::optional<ChangeStatus>& entry : table) {
        if (entry) {
            collapsed.append(*entry);
        }
    }
    std::stable_sort(collapsed.begin(), collapsed.end(), earlier);
    return collapsed;
}

QList<VaultObjectId> VaultState::credIds(
    const QList<ChangeStatus>& changes, const QList<std::shared_ptr<VaultObject>>& notIn)
{
    QList<VaultObjectId> ids;
    for (const ChangeStatus& change : changes) {
        const bool known = std::any_of(
            notIn.begin(), notIn.end(), [&change](const auto& item) { return item->credId() == change.credId; });
        if (!known) {
            ids.append(change.credId);
        }
    }
    return ids;
}

QList<VaultObjectId> VaultState::deletableCredIds(
    const QList<ChangeStatus>& changes, const QList<std::shared_ptr<VaultObject>>& given)
{
    QList<VaultObjectId> ids;
    for (const ChangeStatus& change : changes) {
        if (change.changeType == ChangeType::dropped) {
            const auto item = std::find_if(given.begin(), given.end(),
                [&change](const auto& object) { return object->credId() == change.credId; });
            if (item != given.end()) {
                const auto& users = (*item)->users();
                const bool owned = std::any_of(users.begin(), users.end(), [&item](const VaultUser& user) {
                    return user.userId() == (*item)->userId()
                        && user.permission() == VaultUser::PermissionOptions::owner;
                });
                if (owned) {
                    continue;
                }
            }
        }
        ids.append(change.credId);
    }
    return ids;
}

VaultState VaultState::fromJson(const QJsonObject& object)
{
    return { json::field<UserId>(object, QStringLiteral("userId")),
        json::field<VaultSessionId>(object, QStringLiteral("sessionId")),
        json::field<bool>(object, QStringLiteral("appCanSendEmails")),
        json::field<QList<KeyStatus>>(object, QStringLiteral("keyStates")),
        json::field<QList<ChangeStatus>>(object, QStringLiteral("changedCreds")),
        json::field<QList<GroupShareRequest>>(object, QStringLiteral("groupShareRequests")) };
}

} // namespace quillmar
