#pragma once

#include <memory>

#include "app/BridgeProtocol/WebSocketRequestHandler.h"

namespace quillmar {

class Clock;
class NetworkingClient;
class UserStore;

// "vault-object-used": records that a browser filled an item in (who, which browser, which page,
// when), saves the item and reports "website_login". Answers nothing on success.
class VaultObjectUsedHandler final : public WebSocketRequestHandler {
public:
    VaultObjectUsedHandler(
        std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> client, Clock& clock);

    // {"credId", "userId", "url", "browser"}
    QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) override;

private:
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<NetworkingClient> m_client;
    Clock& m_clock;
};

} // namespace quillmar
