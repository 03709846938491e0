#pragma once

#include <memory>

#include "app/BridgeProtocol/AuthenticateForBrowserExtension.h"
#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"

namespace quillmar {

class NetworkingClient;
class UserStore;

// "save-vault-object-p2": carries out the user's answer to the save offer. Without "credId" it makes
// a new login for the page in the named account's vault; with one, once the user allowed it as the
// encrypted bridge's update asks (the vault password when the account is locked, the PIN for a
// protected login), it changes that login's user name, password and second-factor protection,
// leaving everything else as it is. Nothing is sent back on success; a refused PIN is answered with
// `invalidPin`, a refused vault password with `invalidPassword`.
class SaveVaultObjectP2Handler final : public LegacyWebSocketRequestHandler {
public:
    SaveVaultObjectP2Handler(std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> eventClient,
        AuthenticateForBrowserExtension::Services authorisation);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

private:
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<NetworkingClient> m_eventClient;
    AuthenticateForBrowserExtension::Services m_authorisation;
};

} // namespace quillmar
