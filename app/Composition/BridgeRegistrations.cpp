#include "app/Composition/BridgeRegistrations.h"

#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <QWindow>

#include "app/BridgeProtocol/AppAuthRequestHandler.h"
#include "app/BridgeProtocol/BridgeCommandRouter.h"
#include "app/BridgeProtocol/NonceSender.h"
#include "app/BridgeProtocol/WebSocketHandler.h"
#include "app/BridgeServers/BridgeConfiguration.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifier.h"
#include "app/BridgeServers/WebSocketManager.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Shell/WebSocketManagerProtocol.h"
#include "core/Account/AuthRequestService.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppSettings.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DebuggingSupport.h"
#include "core/Networking/ServerConfiguration.h"
#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"
#include "platform/LocalWebSocket/memory/MemoryLocalWebSocketServer.h"
#include "platform/PeerProcess/ExecutableTrust.h"
#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"
#include "platform/WindowActivation/linux/DesktopWindowActivation.h"

namespace quillmar {

namespace {

QString& bridgeDemoAllowList()
{
    static QString listFile;
    return listFile;
}

// "open-app" brings the application forward: its first visible window, as the window registry would.
void activateBridgeApplication()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) {
            platform::DesktopWindowActivation().bringToFront(*window);
            return;
        }
    }
}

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
    platform::ExecutableTrust::Options trustOptions;
    if (!bridgeDemoAllowList().isEmpty()) {
        trustOptions.listFile = bridgeDemoAllowList();
        trustOptions.ownerUid = ::getuid();
    }
    auto trust = std::make_shared<const platform::ExecutableTrust>(trustOptions);
    auto verifier = std::make_shared<PortVerifier>(configuration.chromeOrigins,
        std::make_unique<FirefoxVerifier>(configuration.firefoxExtensionIds, QDir::homePath(), Clock::system()), trust);
    auto peerVerification
        = std::make_shared<const PeerVerification>(std::make_shared<const platform::ProcPeerProcessResolver>());
    std::shared_ptr<const DebuggingSupport> debugging = container.resolve(ServiceKeys::debuggingSupport);
    std::shared_ptr<AppAuthExchange> exchange
        = std::make_shared<AppAuthRequestHandler>(container.resolve(ServiceKeys::userStore),
            std::make_shared<NonceSender>(container.resolve(ServiceKeys::networkClient)),
            container.resolve(ServiceKeys::localLockId));
    AuthenticateForBrowserExtension::Services authorisation;
    authorisation.biometricFactory = [&container] { return container.resolve(ServiceKeys::biometricAuth); };
    authorisation.authRequests = std::make_shared<const AuthRequestService>();
    auto router = std::make_shared<BridgeCommandRouter>(BridgeCommandRouter::Services {
        container.resolve(ServiceKeys::userStore),
        container.resolve(ServiceKeys::appSettings),
        container.resolve(ServiceKeys::vaultObjectCache),
        container.resolve(ServiceKeys::networkClient),
        authorisation,
        activateBridgeApplication,
    });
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

void setBridgeDemoAllowList(const QString& listFile)
{
    bridgeDemoAllowList() = listFile;
}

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
