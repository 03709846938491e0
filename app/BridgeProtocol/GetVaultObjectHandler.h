#pragma once

#include <memory>

#include "app/BridgeProtocol/AuthenticateForBrowserExtension.h"
#include "app/BridgeProtocol/WebSocketRequestHandler.h"

namespace quillmar {

class UserStore;

// "get-vault-object": one item with its secrets (passkey private keys excepted), once the account is
// unlocked and, for a protected item, the PIN given.
class GetVaultObjectHandler final : public WebSocketRequestHandler {
public:
    GetVaultObjectHandler(
        std::shared_ptr<UserStore> userStore, AuthenticateForBrowserExtension::Services authorisation);

    // {"credId", "userId"?} -> {"credential": {...}}
    QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) override;

private:
    std::shared_ptr<UserStore> m_userStore;
    AuthenticateForBrowserExtension::Services m_authorisation;
};

} // namespace quillmar
