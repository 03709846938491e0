#include "app/BridgeProtocol/UserStatusBroadcast.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/Account/User.h"
#include "core/Account/UserStore.h"

namespace quillmar {

UserStatusBroadcast::VaultUser UserStatusBroadcast::VaultUser::fromUser(const User& user)
{
    return { user.id().rawValue().uuidString(), user.email(), user.name(), user.authenticated() };
}

UserStatusBroadcast UserStatusBroadcast::makeVaultUsers(const UserStore& store)
{
    QList<VaultUser> users;
    for (const std::shared_ptr<User>& user : store.users()) {
        users.append(VaultUser::fromUser(*user));
    }
    return UserStatusBroadcast(std::move(users));
}

QByteArray UserStatusBroadcast::body() const
{
    QJsonArray users;
    for (const VaultUser& user : m_users) {
        users.append(QJsonObject {
            { QStringLiteral("userId"), user.userId },
            { QStringLiteral("email"), user.email },
            { QStringLiteral("name"), user.name },
            { QStringLiteral("authenticated"), user.authenticated },
        });
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("users"), users } }).toJson(QJsonDocument::Compact);
}

} // namespace quillmar
