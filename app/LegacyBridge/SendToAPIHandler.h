#pragma once

#include <memory>

#include "app/LegacyBridge/LegacyWebSocketRequestHandler.h"

namespace quillmar {

class NetworkingClient;
class UserStore;

// "send-to-api": an extension's website report ("report-website") or website exception
// ("submit-exception", to "website-exceptions/update") posted to the web service in the active
// account's name: its "data" goes as it came, with "userId", "token" (the vault session, else
// removed) and "platformVersion" set here, and the service's answer comes back unread.
class SendToAPIHandler final : public LegacyWebSocketRequestHandler {
public:
    SendToAPIHandler(std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> networkClient);

    QCoro::Task<LegacyMessages> handle(QByteArray data) override;

private:
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<NetworkingClient> m_networkClient;
};

} // namespace quillmar
