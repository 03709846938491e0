#pragma once

#include <memory>

#include "app/BridgeProtocol/WebSocketRequestHandler.h"

namespace quillmar {

class AppSettings;
class UserStore;

// "list-vault-objects": the credentials of every unlocked account for a page's domains and/or a
// passkey's relying party, secrets removed. Asks nobody and sends nothing to the web service.
class ListVaultObjectsHandler final : public WebSocketRequestHandler {
public:
    ListVaultObjectsHandler(std::shared_ptr<UserStore> userStore, std::shared_ptr<AppSettings> settings);

    // {"domains"?: [text], "rpId"?: text} -> {"credentials": [...]}
    QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) override;

private:
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<AppSettings> m_settings;
};

} // namespace quillmar
