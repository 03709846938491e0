#pragma once

#include <memory>

#include "app/BridgeProtocol/AuthenticateForBrowserExtension.h"
#include "app/BridgeProtocol/WebSocketRequestHandler.h"

namespace quillmar {

class UserStore;

// "auth-user": unlocks one signed-in account (fingerprint or the password window) and names it.
class AuthUserHandler final : public WebSocketRequestHandler {
public:
    AuthUserHandler(std::shared_ptr<UserStore> userStore, AuthenticateForBrowserExtension::Services authorisation);

    // {"userId"} -> {"userId"}
    QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) override;

private:
    std::shared_ptr<UserStore> m_userStore;
    AuthenticateForBrowserExtension::Services m_authorisation;
};

} // namespace quillmar
