#pragma once

#include <QList>
#include <QPair>

#include "core/Vault/VaultItemEventLogger.h"

namespace quillmar::test {

// Keeps every reported event as (user, website), in order.
class RecordingVaultItemEventLogger : public VaultItemEventLogger {
public:
    void otpAuthCreated(const UserId& userId, const QString& website) override { events.append({ userId, website }); }

    QList<QPair<UserId, QString>> events;
};

// A signed-in user as the vault model reads one.
struct TestVaultAccount {
    UserId userId;
    QString userName;
    QString userEmail;

    const UserId& id() const { return userId; }
    const QString& name() const { return userName; }
    const QString& email() const { return userEmail; }
};

} // namespace quillmar::test
