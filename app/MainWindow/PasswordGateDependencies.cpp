#include "app/MainWindow/PasswordGateDependencies.h"

#include "app/Composition/ServiceKeys.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/Foundation/SleepMonitor.h"
#include "core/Networking/NetworkingClient.h"
#include "platform/Biometrics/BiometricContext.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

PasswordProtectedViewModel::Dependencies passwordGateDependencies(ServiceContainer& container)
{
    PasswordProtectedViewModel::Dependencies dependencies;
    dependencies.userStore = container.resolve(ServiceKeys::userStore);
    dependencies.networkClient = container.resolve(ServiceKeys::networkClient);
    dependencies.sleepMonitor = container.resolve(ServiceKeys::sleepMonitor);
    dependencies.settings = container.resolve(ServiceKeys::userDefaults);
    ServiceContainer* services = &container;
    dependencies.makeBiometricAuth = [services] { return services->resolve(ServiceKeys::biometricAuth); };
    dependencies.makeBiometricContext = [services] { return services->resolve(ServiceKeys::biometricContext); };
    dependencies.clock = &Clock::system();
    return dependencies;
}

} // namespace quillmar
