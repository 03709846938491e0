#include "app/Composition/MainWindowServices.h"

#include "app/Composition/ServiceKeys.h"
#include "core/VaultSessions/VaultKeyService.h"
#include "core/PasswordScreens/FaviconLoader.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/Foundation/SleepMonitor.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Networking/NetworkingClient.h"
#include "core/VaultWeb/VaultWebProtocol.h"
#include "platform/Biometrics/BiometricContext.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

MainPasswordListViewModel::Services mainPasswordListServices(ServiceContainer& container)
{
    MainPasswordListViewModel::Services services;
    services.list.settings = container.resolve(ServiceKeys::userDefaults);
    services.list.makeBiometric = [&container] { return container.resolve(ServiceKeys::biometricAuth); };
    services.vaultKeys = container.resolve(ServiceKeys::vaultKeyService);
    services.vaultWeb = container.resolve(ServiceKeys::vaultWebClient);
    services.cachedKeys = container.resolve(ServiceKeys::cachedKeyStore);
    services.localLockId = container.resolve(ServiceKeys::localLockId);
    services.userStore = container.resolve(ServiceKeys::userStore);
    services.icons.settings = services.list.settings;
    services.icons.loader = container.resolve(ServiceKeys::faviconLoader);
    return services;
}

PasswordProtectedViewModel::Dependencies passwordGateDependencies(ServiceContainer& container)
{
    PasswordProtectedViewModel::Dependencies dependencies;
    dependencies.userStore = container.resolve(ServiceKeys::userStore);
    dependencies.networkClient = container.resolve(ServiceKeys::networkClient);
    dependencies.sleepMonitor = container.resolve(ServiceKeys::sleepMonitor);
    dependencies.settings = container.resolve(ServiceKeys::userDefaults);
    dependencies.makeBiometricAuth = [&container] { return container.resolve(ServiceKeys::biometricAuth); };
    dependencies.makeBiometricContext = [&container] { return container.resolve(ServiceKeys::biometricContext); };
    dependencies.clock = &Clock::system();
    return dependencies;
}

} // namespace quillmar
