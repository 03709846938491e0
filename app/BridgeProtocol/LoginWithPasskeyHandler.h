#pragma once

#include <memory>

#include "app/BridgeProtocol/AuthenticateForBrowserExtension.h"
#include "app/BridgeProtocol/WebSocketRequestHandler.h"

namespace quillmar {

class UserStore;

// "login-with-passkey": signs the page's sign-in request with the passkey of the named item in the
// named account's loaded vault, once the user allowed it (a phone key's approval too when asked for).
// An item without a passkey of the requested site is refused before anybody is asked. The assertion
// names the relying party as the passkey stores it, whatever the letter case of the request. Changes
// nothing and reports nothing.
class LoginWithPasskeyHandler final : public WebSocketRequestHandler {
public:
    LoginWithPasskeyHandler(
        std::shared_ptr<UserStore> userStore, AuthenticateForBrowserExtension::Services authorisation);

    // PublicKeyCredentialRequestOptions -> AuthenticatorAssertionResponse
    QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) override;

private:
    std::shared_ptr<UserStore> m_userStore;
    AuthenticateForBrowserExtension::Services m_authorisation;
};

} // namespace quillmar
