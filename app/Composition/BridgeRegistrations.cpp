#include "app/Composition/BridgeRegistrations.h"

#include <unistd.h>

#include <QDir>
#include <QGuiApplication>
#include <QWindow>

#include "app/BridgeProtocol/AppAuthRequestHandler.h"
#include "app/BridgeProtocol/BridgeCommandRouter.h"
#include "app/BridgeProtocol/NonceSender.h"
#include "app/BridgeProtocol/PinAttemptLimiter.h"
#include "app/BridgeProtocol/WebSocketHandler.h"
#include "app/BridgeServers/BridgeConfiguration.h"
#include "app/BridgeServers/LegacyWebSocketManager.h"
#include "app/BridgeServers/SafariVerifier.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifier.h"
#include "app/BridgeServers/WebSocketManager.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "app/Composition/ServiceKeys.h"
#include "app/LegacyBridge/LegacyCommandRouter.h"
#include "app/LegacyBridge/LegacyWebSocketHandler.h"
#include "app/Proximity/KeyboardEmulator.h"
#include "app/Proximity/TypeInWindowHandler.h"
#include "app/Shell/WebSocketManagerProtocol.h"
#include "core/Account/AuthRequestService.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/AppSettings.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DebuggingSupport.h"
#include "core/Foundation/Pasteboard.h"
#include "core/Networking/ServerConfiguration.h"
#include "platform/Clipboard/ClipboardFactory.h"
#include "platform/Contacts/linux/NoContacts.h"
#include "platform/Keyboard/KeyboardFactory.h"
#include "platform/Keyboard/memory/MemoryKeyboard.h"
#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"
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

// The browsers' rules of ports 35727 and 35627: the configured origins and extension ids, and a
// browser program the system (or the demo's list) trusts.
std::shared_ptr<PortVerifier> browserVerifier(const BridgeConfiguration& configuration)
{
    platform::ExecutableTrust::Options trustOptions;
    if (!bridgeDemoAllowList().isEmpty()) {
        trustOptions.listFile = bridgeDemoAllowList();
        trustOptions.ownerUid = ::getuid();
    }
    auto trust = std::make_shared<const platform::ExecutableTrust>(trustOptions);
    return std::make_shared<PortVerifier>(configuration.chromeOrigins,
        std::make_unique<FirefoxVerifier>(configuration.firefoxExtensionIds, QDir::homePath(), Clock::system()), trust);
}

std::shared_ptr<WebSocketManagerProtocol> makeWebSocketManager(
    ServiceContainer& container, std::unique_ptr<platform::LocalWebSocketServer> localServer)
{
    const BridgeConfiguration configuration = BridgeConfiguration::read(ServerConfiguration::defaultFilePath());
    auto verifier = browserVerifier(configuration);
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
    authorisation.pinAttempts = container.resolve(ServiceKeys::pinAttemptLimiter);
    auto router = std::make_shared<BridgeCommandRouter>(BridgeCommandRouter::Services {
        container.resolve(ServiceKeys::userStore),
        container.resolve(ServiceKeys::appSettings),
        container.resolve(ServiceKeys::vaultObjectCache),
        container.resolve(ServiceKeys::networkClient),
        authorisation,
        activateBridgeApplication,
    });
    auto factory = [exchange, router, debugging](const QString& browser, quint16 port,
                       const platform::ExecutableIdentity&) -> std::shared_ptr<WebSocketHandlerProtocol> {
        return std::make_shared<WebSocketHandler>(browser, port, exchange, router, debugging);
    };
    auto server = std::make_unique<WebSocketServer>(WebSocketManager::Port, std::move(localServer), verifier,
        peerVerification, factory, Clock::system(), debugging);
    std::shared_ptr<UserStore> userStore = container.resolve(ServiceKeys::userStore);
    auto credentials = WebSocketManager::credentialsFromLoadedVaults(userStore);
    return std::make_shared<BridgeWebSocketManagerService>(std::make_shared<WebSocketManager>(
        std::move(server), std::move(userStore), NotificationCenter::defaultCenter(), std::move(credentials)));
}

// "type-in-window" of the plain protocol, typing for the connection's own program.
LegacyCommandRouter::HandlerFactory legacyTypeInWindowFactory(ServiceContainer& container)
{
    std::shared_ptr<KeyboardEmulator> emulator = container.resolve(ServiceKeys::keyboardEmulator);
    std::shared_ptr<platform::SettingsStore> standard = container.resolve(ServiceKeys::standardDefaults);
    return [emulator, standard](const LegacyCommandRouter::Connection& connection) {
        return std::make_unique<TypeInWindowHandler>(
            emulator, connection.browser, connection.program, standard, Clock::system());
    };
}

std::shared_ptr<KeyboardEmulator> makeKeyboardEmulator(platform::KeyboardFacilities keyboard)
{
    return std::make_shared<KeyboardEmulator>(std::move(keyboard.synthesizer), std::move(keyboard.layout),
        std::move(keyboard.access), std::move(keyboard.desktop));
}

// The application keeps the legacy manager alive through its handle, as it does the other one.
class LegacyBridgeManagerService final : public WebSocketManagerProtocol {
public:
    explicit LegacyBridgeManagerService(std::shared_ptr<LegacyWebSocketManager> manager)
        : m_manager(std::move(manager))
    {
    }

private:
    std::shared_ptr<LegacyWebSocketManager> m_manager;
};

std::shared_ptr<WebSocketManagerProtocol> makeLegacyWebSocketManager(ServiceContainer& container,
    std::unique_ptr<platform::LocalWebSocketServer> localServer,
    std::unique_ptr<platform::LocalWebSocketServer> safariLocalServer)
{
    const BridgeConfiguration configuration = BridgeConfiguration::read(ServerConfiguration::defaultFilePath());
    auto peerVerification
        = std::make_shared<const PeerVerification>(std::make_shared<const platform::ProcPeerProcessResolver>());
    std::shared_ptr<const DebuggingSupport> debugging = container.resolve(ServiceKeys::debuggingSupport);
    std::shared_ptr<UserStore> userStore = container.resolve(ServiceKeys::userStore);
    std::shared_ptr<AppSettings> settings = container.resolve(ServiceKeys::appSettings);
    LegacyCommandRouter::Services services;
    services.userStore = userStore;
    services.settings = settings;
    services.vaultObjectCache = container.resolve(ServiceKeys::vaultObjectCache);
    services.authentication = container.resolve(ServiceKeys::authenticationClient);
    services.nonceSender = std::make_shared<NonceSender>(container.resolve(ServiceKeys::networkClient));
    services.networkClient = container.resolve(ServiceKeys::networkClient);
    services.localLockId = container.resolve(ServiceKeys::localLockId);
    services.biometricFactory = [&container] { return container.resolve(ServiceKeys::biometricAuth); };
    services.contacts = std::make_shared<platform::NoContacts>();
    services.notifications = &NotificationCenter::defaultCenter();
    services.pinAttempts = container.resolve(ServiceKeys::pinAttemptLimiter);
    services.typeInWindow = legacyTypeInWindowFactory(container);
    // One-time codes of filled items go to the desktop's clipboard; the pasteboard owns its handle.
    std::unique_ptr<platform::Clipboard> clipboard = platform::makeClipboard();
    auto pasteboard = std::make_shared<Pasteboard>(*clipboard);
    clipboard.release()->setParent(pasteboard.get());
    services.pasteboard = std::move(pasteboard);
    services.activateApplication = activateBridgeApplication;
    auto router = std::make_shared<LegacyCommandRouter>(std::move(services));
    auto factory = [userStore, router](const QString& browser, quint16 port,
                       const platform::ExecutableIdentity& program) -> std::shared_ptr<WebSocketHandlerProtocol> {
        return std::make_shared<LegacyWebSocketHandler>(browser, port, program, userStore, router);
    };
    auto server = std::make_unique<WebSocketServer>(LegacyWebSocketManager::Port, std::move(localServer),
        browserVerifier(configuration), peerVerification, factory, Clock::system(), debugging);
    auto safariServer
        = std::make_unique<WebSocketServer>(LegacyWebSocketManager::SafariPort, std::move(safariLocalServer),
            std::make_shared<SafariVerifier>(configuration.safariTeamId, configuration.safariHostPath),
            peerVerification, factory, Clock::system(), debugging);
    return std::make_shared<LegacyBridgeManagerService>(std::make_shared<LegacyWebSocketManager>(std::move(server),
        std::move(safariServer), std::move(userStore), std::move(settings), NotificationCenter::defaultCenter()));
}

} // namespace

void setBridgeDemoAllowList(const QString& listFile)
{
    bridgeDemoAllowList() = listFile;
}

void registerBridgeServices(ServiceContainer& container)
{
    container.define(ServiceKeys::pinAttemptLimiter, ServiceScope::Singleton,
        [] { return std::make_shared<PinAttemptLimiter>(Clock::system(), &NotificationCenter::defaultCenter()); });
    container
        .define(ServiceKeys::websocketManager, ServiceScope::Singleton,
            [&container] {
                return makeWebSocketManager(container, std::make_unique<platform::QtLocalWebSocketServer>());
            })
        // Under test an inert object stands in: no server, timer or configuration read starts.
        .test([]() { return std::make_shared<WebSocketManagerProtocol>(); });
    container
        .define(ServiceKeys::keyboard, ServiceScope::Singleton,
            [] { return std::make_shared<platform::KeyboardFacilities>(platform::makeKeyboard()); })
        .test([] {
            auto keyboard = std::make_shared<platform::MemoryKeyboard>();
            return std::make_shared<platform::KeyboardFacilities>(
                platform::KeyboardFacilities { keyboard, keyboard, keyboard, keyboard, keyboard });
        });
    container.define(ServiceKeys::keyboardEmulator, ServiceScope::Singleton,
        [&container] { return makeKeyboardEmulator(*container.resolve(ServiceKeys::keyboard)); });
    container
        .define(ServiceKeys::legacyWebsocketManager, ServiceScope::Singleton,
            [&container] {
                return makeLegacyWebSocketManager(container, std::make_unique<platform::QtLocalWebSocketServer>(),
                    std::make_unique<platform::QtLocalWebSocketServer>());
            })
        .test([]() { return std::make_shared<WebSocketManagerProtocol>(); });
}

} // namespace quillmar
