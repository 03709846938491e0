#pragma once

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

        static ChangeStatus fromJson(const QJsonObject& object);

        friend bool operator==(const ChangeStatus&, const ChangeStatus&) = default;
    };

    static QString description(ChangeType type);
    // None for any value outside -3 to 2.
    static std::optional<ChangeType> fromRawValue(int rawValue);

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

    static VaultState fromJson(const QJsonObject& object);
};

} // namespace quillmar

// A change type travels as its bare integer; one outside the known values fails the whole answer.
template <> struct quillmar::json::Coder<quillmar::VaultState::ChangeType> {
    static quillmar::VaultState::ChangeType decode(const QJsonValue& value);
};
