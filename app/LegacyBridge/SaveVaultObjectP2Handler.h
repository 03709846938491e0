#pragma once

#include <memory>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"

namespace quillmar {

class NetworkingClient;
class UserStore;

// "save-vault-object-p2": carries out the user's answer to the save offer. Without "credId" it makes
// a new login for the page in the named account's vault; with one it changes that login's user name,
// password and second-factor protection, leaving everything else as it is. Nothing is sent back on
// success.
class SaveVaultObjectP2Handler final : public LegacyWebSocketRequestHandler {
public:
    SaveVaultObjectP2Handler(std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> eventClient);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

private:
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<NetworkingClient> m_eventClient;
};

} // namespace quillmar
