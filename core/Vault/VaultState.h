#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Vault/GroupShareRequest.h"
#include "core/Vault/KeyStatus.h"

namespace quillmar {

class VaultObject;

// What happened to the account's vault since the client last asked, as the web service reports it for
// one vault session: item changes, the server's view of the keys, and pending group share requests.
struct VaultState {
    enum class ChangeType : int {
        unknown = -3,
        dropped = -2,
        deleted = -1,
        created = 0,
        updated = 1,
        shared = 2,
    };

    // One change of one item. Changes are equal only when item, kind and time all match, so the same
    // kind of change at another time counts as new.
    struct ChangeStatus {
        VaultObjectId credId;
        ChangeType changeType = ChangeType::unknown;
        QDateTime changedAt;

        // Only the web service's answers carry changes, with their times in milliseconds since 1970.
        static constexpr auto fields()
        {
            return std::tuple { json::Field { u"credId", &ChangeStatus::credId },
                json::Field { u"changeType", &ChangeStatus::changeType },
                json::Field { u"changedAt", &ChangeStatus::changedAt, json::DateEncoding::MillisecondsSince1970 } };
        }

        friend bool operator==(const ChangeStatus&, const ChangeStatus&) = default;
    };

    UserId userId;
    VaultSessionId sessionId;
    bool appCanSendEmails = false;
    QList<KeyStatus> keyStates;
    QList<ChangeStatus> changedCreds;
    QList<GroupShareRequest> groupShareRequests;

    // "<user id>-<session id>" in upper-case UUID text.
    QString id() const;

    // The changes of `changedCreds` per item, each list collapsed as `collapsedChanges` does.
    QHash<VaultObjectId, QList<ChangeStatus>> reducedChanges() const;

    // The changes of one item reduced to at most one per kind (changed, shared, deleted), oldest first:
    // the latest change of each kind wins, a deletion or drop forgets everything before it, and a later
    // creation or update cancels an earlier deletion.
    static QList<ChangeStatus> collapsedChanges(const QList<ChangeStatus>& changes);

    // The ids of the changes that concern none of `items`, in order, repeats included.
    static QList<VaultObjectId> credIds(
        const QList<ChangeStatus>& changes, const QList<std::shared_ptr<VaultObject>>& notIn);
    // The ids of every change except the drops of items that `given` shows this account to own (its
    // own entry holds exactly `owner`): an owner's item is never forgotten because of a drop.
    static QList<VaultObjectId> deletableCredIds(
        const QList<ChangeStatus>& changes, const QList<std::shared_ptr<VaultObject>>& given);

    static VaultState fromJson(const QJsonObject& object);
};

} // namespace quillmar

// A change type travels as its bare integer. One outside the known values reads `unknown`, which
// reduces to `changed` and has the item fetched again: a new kind of change from the service must not
// stop every poll.
template <>
inline constexpr auto
    quillmar::enumTable<quillmar::VaultState::ChangeType> = quillmar::makeEnumTable<quillmar::VaultState::ChangeType,
        int>(u"ChangeType",
        { { quillmar::VaultState::ChangeType::unknown, -3, u"unknown" },
            { quillmar::VaultState::ChangeType::dropped, -2, u"dropped" },
            { quillmar::VaultState::ChangeType::deleted, -1, u"deleted" },
            { quillmar::VaultState::ChangeType::created, 0, u"created" },
            { quillmar::VaultState::ChangeType::updated, 1, u"updated" },
            { quillmar::VaultState::ChangeType::shared, 2, u"shared" } },
        quillmar::VaultState::ChangeType::unknown);
