#include "app/Composition/BridgeRegistrations.h"

#include <QDir>

#include "app/BridgeProtocol/BrowserCommandRouter.h"
#include "app/BridgeProtocol/WebSocketHandler.h"
#include "app/BridgeServers/BridgeConfiguration.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifier.h"
#include "app/BridgeServers/WebSocketManager.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Shell/WebSocketManagerProtocol.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DebuggingSupport.h"
#include "core/Networking/ServerConfiguration.h"
#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"
#include "platform/LocalWebSocket/memory/MemoryLocalWebSocketServer.h"
#include "platform/PeerProcess/ExecutableTrust.h"
#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"

namespace quillmar {

namespace {

// Until the commands are built every command is answered with the generic error.
class UnbuiltCommandRouter final : public BrowserCommandRouter {
public:
    std::unique_ptr<WebSocketRequestHandler> makeHandler(BrowserCommand, const QString&) override { return nullptr; }
};

// The application keeps the manager alive through its handle; the manager itself knows nothing of it.
class BridgeWebSocketManagerService final : public WebSocketManagerProtocol {
public:
    explicit BridgeWebSocketManagerService(std::shared_ptr<WebSocketManager> manager)
        : m_manager(std::move(manager))
    {
    }

private:
    std::shared_ptr<WebSocketManager> m_manager;
};

std::shared_ptr<WebSocketManagerProtocol> makeWebSocketManager(
    ServiceContainer& container, std::unique_ptr<platform::LocalWebSocketServer> localServer)
{
    const BridgeConfiguration configuration = BridgeConfiguration::read(ServerConfiguration::defaultFilePath());
    auto trust = std::make_shared<const platform::ExecutableTrust>(platform::ExecutableTrust::Options {});
    auto verifier = std::make_shared<PortVerifier>(configuration.chromeOrigins,
        std::make_unique<FirefoxVerifier>(configuration.firefoxExtensionIds, QDir::homePath(), Clock::system()), trust);
    auto peerVerification
        = std::make_shared<const PeerVerification>(std::make_shared<const platform::ProcPeerProcessResolver>());
    std::shared_ptr<const DebuggingSupport> debugging = container.resolve(ServiceKeys::debuggingSupport);
    // The session-key exchange is the bridge commands' part; until it is plugged in here, no
    // connection gets a key and every request is answered as made before the exchange.
    std::shared_ptr<AppAuthExchange> exchange;
    auto router = std::make_shared<UnbuiltCommandRouter>();
    auto factory = [exchange, router, debugging](
                       const QString& browser, quint16 port) -> std::shared_ptr<WebSocketHandlerProtocol> {
        return std::make_shared<WebSocketHandler>(browser, port, exchange, router, debugging);
    };
    auto server = std::make_unique<WebSocketServer>(WebSocketManager::Port, std::move(localServer), verifier,
        peerVerification, factory, Clock::system(), debugging);
    std::shared_ptr<UserStore> userStore = container.resolve(ServiceKeys::userStore);
    auto credentials = WebSocketManager::credentialsFromLoadedVaults(userStore);
    return std::make_shared<BridgeWebSocketManagerService>(std::make_shared<WebSocketManager>(
        std::move(server), std::move(userStore), NotificationCenter::defaultCenter(), std::move(credentials)));
}

} // namespace

void registerBridgeServices(ServiceContainer& container)
{
    container
        .define(ServiceKeys::websocketManager, ServiceScope::Singleton,
            [&container] {
                return makeWebSocketManager(container, std::make_unique<platform::QtLocalWebSocketServer>());
            })
        // Unit tests never listen on the machine's port.
        .test([&container] {
            return makeWebSocketManager(container, std::make_unique<platform::MemoryLocalWebSocketServer>());
        });
}

} // namespace quillmar
