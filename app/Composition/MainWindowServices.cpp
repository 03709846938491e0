#include "app/Composition/MainWindowServices.h"

#include "app/Composition/ServiceKeys.h"
#include "app/MainWindow/VaultKeyService.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/VaultWeb/VaultWebProtocol.h"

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
    return services;
}

} // namespace quillmar
