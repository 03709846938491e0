#pragma once

#include <memory>

#include "app/BridgeProtocol/WebSocketRequestHandler.h"

namespace quillmar {

class UserStore;
class VaultObjectCache;

// "list-suggested-usernames": every username of every signed-in account's cached items, the most
// used first, counted across accounts; letter case tells names apart. Reads no body.
class ListSuggestedUsernamesHandler final : public WebSocketRequestHandler {
public:
    ListSuggestedUsernamesHandler(std::shared_ptr<UserStore> userStore, std::shared_ptr<VaultObjectCache> cache);

    QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) override;

private:
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<VaultObjectCache> m_cache;
};

} // namespace quillmar
