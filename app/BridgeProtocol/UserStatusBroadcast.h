#pragma once

#include <QList>
#include <QString>

#include "app/BridgeProtocol/WebSocketBroadcastProtocol.h"

namespace quillmar {

class User;
class UserStore;

// "user-status": every stored account, in the store's order, with whether it is unlocked now.
class UserStatusBroadcast final : public WebSocketBroadcastProtocol {
public:
    struct VaultUser {
        QString userId;
        QString email;
        QString name;
        bool authenticated = false;

        static VaultUser fromUser(const User& user);
    };

    explicit UserStatusBroadcast(QList<VaultUser> users)
        : m_users(std::move(users))
    {
    }

    static UserStatusBroadcast makeVaultUsers(const UserStore& store);

    BroadcastCommand command() const override { return BroadcastCommand::userStatus; }
    // {"users": [{"userId", "email", "name", "authenticated"}, ...]}
    QByteArray body() const override;

    const QList<VaultUser>& users() const { return m_users; }

private:
    QList<VaultUser> m_users;
};

} // namespace quillmar
