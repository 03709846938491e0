#pragma once

#include <functional>
#include <memory>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class AuthenticationWebProtocol;
class UserStore;

// "auth-vault-password": checks an account's vault password by logging in to the web service with
// it; on success this connection's next "get-vault-object" gets that account's credentials once though
// no key is in range. The login's answer is dropped; nothing else of the account changes.
class AuthVaultPasswordHandler final : public LegacyWebSocketRequestHandler {
public:
    AuthVaultPasswordHandler(std::function<void(const UserId&)> passwordConfirmed,
        std::shared_ptr<AuthenticationWebProtocol> authentication, std::shared_ptr<UserStore> userStore);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

private:
    std::function<void(const UserId&)> m_passwordConfirmed;
    std::shared_ptr<AuthenticationWebProtocol> m_authentication;
    std::shared_ptr<UserStore> m_userStore;
};

} // namespace quillmar
