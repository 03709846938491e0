#pragma once

#include <optional>

#include <QJsonArray>
#include <QJsonObject>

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

    virtual void requestCredentials();
    // Rewrites the application's answer for the page at `url` and replies with its "data".
    virtual void handleCredentials(const QJsonValue& answer, const QString& url);
    virtual QJsonArray sortCredentials(QJsonArray credentials);
    virtual bool isOrderedBefore(const QJsonObject& a, const QJsonObject& b) const;
    virtual qint64 credentialUsageCount(const QJsonObject& credential) const;
    // The user's own standing on the credential; also sets its "owner" and "users".
    virtual QJsonObject sharingPermissions(QJsonObject& credential);

private:
    qint64 ownerLevel() const;

    // Read once per lookup.
    std::optional<qint64> m_ownerLevel;
};

} // namespace quillmar::safari
