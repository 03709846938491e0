#include "app/Composition/ShellServices.h"

#include "app/Composition/ServiceKeys.h"
#include "app/Onboarding/ChooseFobOrQuillmarGoViewModel.h"
#include "core/VaultSessions/VaultKeyService.h"
#include "core/Account/RecoveryWebClient.h"
#include "core/KeyDevices/SetupWebClient.h"
#include "app/Proximity/AutolockMonitorProtocol.h"
#include "app/Proximity/DeviceUnlockProtocol.h"
#include "core/FobCentral/FobCentralManagerProtocol.h"
#include "app/KeyAuth/KeyAuthCentralManagerProtocol.h"
#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "app/Proximity/LockOnWalkAwayProtocol.h"
#include "app/Shell/WebSocketManagerProtocol.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/UserStore.h"
#include "core/Analytics/AppTracking.h"
#include "core/Foundation/AppSettings.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/SerialNumberStore.h"
#include "core/PasswordScreens/FaviconLoader.h"
#include "core/Networking/NetworkingClient.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/VaultSessions/SharedSuiteFlags.h"
#include "core/VaultSessions/VaultStateManagerProtocol.h"
#include "core/VaultWeb/VaultWebProtocol.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

QuillmarApp::Services quillmarAppServices(ServiceContainer& container)
{
    QuillmarApp::Services services;
    services.userStore = container.resolve(ServiceKeys::userStore);
    // Each first resolution starts its service: they come up in exactly this order.
    services.deviceUnlock = container.resolve(ServiceKeys::deviceUnlock);
    services.lockOnWalkAway = container.resolve(ServiceKeys::lockOnWalkAway);
    services.websocketManager = container.resolve(ServiceKeys::websocketManager);
    services.legacyWebsocketManager = container.resolve(ServiceKeys::legacyWebsocketManager);
    services.autolockMonitor = container.resolve(ServiceKeys::autolockMonitor);
    services.standardDefaults = container.resolve(ServiceKeys::standardDefaults);
    services.userDefaults = container.resolve(ServiceKeys::userDefaults);
    return services;
}

AppManager::Services appManagerServices(ServiceContainer& container)
{
    AppManager::Services services;
    services.userStore = container.resolve(ServiceKeys::userStore);
    services.networkClient = container.resolve(ServiceKeys::networkClient);
    services.localLockId = container.resolve(ServiceKeys::localLockId);
    services.vaultStateManager = [&container] { return container.resolve(ServiceKeys::vaultStateManager); };
    services.fobCentralManager = [&container] { return container.resolve(ServiceKeys::fobCentralManager); };
    services.keyAuthPeripheralManager
        = [&container] { return container.resolve(ServiceKeys::keyAuthPeripheralManager); };
    services.keyAuthCentralManager = [&container] { return container.resolve(ServiceKeys::keyAuthCentralManager); };
    services.appSettings = container.resolve(ServiceKeys::appSettings);
    return services;
}

MigrationAssistant::Services migrationAssistantServices(ServiceContainer& container)
{
    MigrationAssistant::Services services;
    services.standardDefaults = container.resolve(ServiceKeys::standardDefaults);
    services.userStore = container.resolve(ServiceKeys::userStore);
    services.localLockId = container.resolve(ServiceKeys::localLockId);
    services.cachedKeyStore = container.resolve(ServiceKeys::cachedKeyStore);
    services.appSettings = container.resolve(ServiceKeys::appSettings);
    services.makeClient = [] { return QuillmarDaemonClient::create(); };
    return services;
}

DebugSettingsViewModel::Services debugSettingsServices(ServiceContainer& container)
{
    DebugSettingsViewModel::Services services;
    services.standardDefaults = container.resolve(ServiceKeys::standardDefaults);
    services.userStore = container.resolve(ServiceKeys::userStore);
    services.localLockId = container.resolve(ServiceKeys::localLockId);
    services.serialNumberStore = container.resolve(ServiceKeys::serialNumberStore);
    services.cachedKeyStore = container.resolve(ServiceKeys::cachedKeyStore);
    services.faviconLoader = container.resolve(ServiceKeys::faviconLoader);
    return services;
}

InstanceRequestHandler::Services instanceRequestServices(ServiceContainer& container, bool inRunningApp)
{
    InstanceRequestHandler::Services services;
    services.flags = container.resolve(ServiceKeys::sharedSuiteFlags);
    services.center = &NotificationCenter::defaultCenter();
    if (inRunningApp) {
        // The peripheral runs exactly while some user has a lock; asking for it otherwise would start it.
        services.keyAuthPeripheral = [&container]() -> std::shared_ptr<KeyAuthPeripheralManagerProtocol> {
            if (!container.resolve(ServiceKeys::userStore)->hasAnyLock()) {
                return nullptr;
            }
            return container.resolve(ServiceKeys::keyAuthPeripheralManager);
        };
    }
    return services;
}

OnboardingServices onboardingServices(ServiceContainer& container, AppManager& appManager,
    std::shared_ptr<platform::UrlOpener> urlOpener, std::shared_ptr<Clock> clock)
{
    OnboardingServices services;
    services.appManager = &appManager;
    services.tracker = container.resolve(ServiceKeys::appTracker);
    services.authentication = container.resolve(ServiceKeys::authenticationClient);
    services.urlOpener = std::move(urlOpener);
    services.clock = std::move(clock);
    services.userStore = container.resolve(ServiceKeys::userStore);
    services.recoveryWeb = std::make_shared<RecoveryWebClient>(container.resolve(ServiceKeys::networkClient));
    services.vaultKeyService = container.resolve(ServiceKeys::vaultKeyService);
    services.continueWithoutKey
        = ChooseFobOrQuillmarGoViewModel::keylessSetUp(container.resolve(ServiceKeys::vaultWebClient),
            services.userStore, container.resolve(ServiceKeys::cachedKeyStore), services.vaultKeyService);
    services.bluetoothRadio = [&container] { return container.resolve(ServiceKeys::bluetoothRadio); };
    services.setupWeb = std::make_shared<SetupWebClient>(container.resolve(ServiceKeys::networkClient));
    services.localLockId = container.resolve(ServiceKeys::localLockId);
    services.vaultWeb = container.resolve(ServiceKeys::vaultWebClient);
    services.cachedKeys = container.resolve(ServiceKeys::cachedKeyStore);
    services.serialNumbers = container.resolve(ServiceKeys::serialNumberStore);
    // Singletons: the pointers stay valid as long as the container.
    services.fobCentralManager = [&container] { return container.resolve(ServiceKeys::fobCentralManager).get(); };
    services.keyAuthCentralManager
        = [&container] { return container.resolve(ServiceKeys::keyAuthCentralManager).get(); };
    return services;
}

} // namespace quillmar
