#pragma once

#include <functional>
#include <memory>

#include "app/BridgeProtocol/AuthenticateForBrowserExtension.h"
#include "app/BridgeProtocol/BrowserCommandRouter.h"

namespace quillmar {

class NetworkingClient;
class VaultObjectCache;

// The command table of the encrypted bridge: one handler per request, built with the services the
// composition root gave. A command without a handler is answered with the generic error.
class BridgeCommandRouter final : public BrowserCommandRouter {
public:
    struct Services {
        std::shared_ptr<UserStore> userStore;
        std::shared_ptr<AppSettings> settings;
        std::shared_ptr<VaultObjectCache> vaultObjectCache;
        std::shared_ptr<NetworkingClient> networkClient;
        AuthenticateForBrowserExtension::Services authorisation;
        // Brings the application in front of the others.
        std::function<void()> activateApplication;
    };

    explicit BridgeCommandRouter(Services services);

    std::unique_ptr<WebSocketRequestHandler> makeHandler(BrowserCommand command, const QString& browser) override;
    std::unique_ptr<WebSocketRequestHandler> makeConnectionHandler(
        BrowserCommand command, const QString& browser, QObject* connection) override;

private:
    std::unique_ptr<WebSocketRequestHandler> make(
        BrowserCommand command, const AuthenticateForBrowserExtension::Services& authorisation) const;

    Services m_services;
};

} // namespace quillmar
