#pragma once

#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include "safari-extension/Models/MessageHandler/MHInterface.h"

namespace quillmar::safari {

// "get-vault-object": asks the application for the credentials that fit the page and hands them back
// with those that have a usage for the page first; each group ordered by the user's permission on the
// item, then by use, then by username. Every credential gains its use count, the user's own standing
// on it ("our") and its owner.
class MHGetVaultObject : public MHInterface {
public:
    using MHInterface::MHInterface;
    void execute() override;

    // The order of credentials the page sees, as a key read once per credential.
    struct SortKey {
        qint64 permission = 0;
        qint64 usageCount = 0;
        QString username;
    };

    // A credential with its sort key.
    struct Keyed {
        SortKey key;
        QJsonObject credential;
    };

    void requestCredentials();
    // Rewrites the application's answer for the page at `url` and replies with its "data".
    void handleCredentials(const QJsonValue& answer, const QString& url);
    // Sorts credentials by their keys, stably.
    static void sortCredentials(std::vector<Keyed>& credentials);
    // By the user's permission, then use, then username; false both ways for a tie.
    static bool isOrderedBefore(const SortKey& a, const SortKey& b);
    // The key of a credential with this permission, use count and "username" value.
    static SortKey sortKey(qint64 permission, qint64 usageCount, const QJsonValue& username);
    static qint64 credentialUsageCount(const QJsonObject& credential);
    // Gives the credential the user's own standing on it ("our"), its "owner" and a "users" list;
    // returns the standing's permission.
    qint64 addSharingPermissions(QJsonObject& credential);

private:
    qint64 ownerLevel() const;

    // Read once per lookup: the owner's permission, and the link's accounts (none without a link).
    std::optional<qint64> m_ownerLevel;
    std::optional<QSet<QString>> m_accountKeys;
};

} // namespace quillmar::safari
