#include "app/Onboarding/OnboardingServices.h"

#include "app/Composition/ServiceKeys.h"
#include "app/MainWindow/VaultKeyService.h"
#include "app/Onboarding/RecoveryWebClient.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/UserStore.h"
#include "core/Analytics/AppTracking.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

namespace onboardingservices {

// The set-up's model lives as long as its one call.
QCoro::Task<OnboardingServices::KeylessResult> runKeyless(std::shared_ptr<ChooseFobOrQuillmarGoViewModel> model)
{
    auto task = model->useAppWithoutKey();
    OnboardingServices::KeylessResult result = co_await task;
    co_return result;
}

} // namespace onboardingservices

OnboardingServices OnboardingServices::resolve(ServiceContainer& container, AppManager& appManager,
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
        = [vaultWeb = container.resolve(ServiceKeys::vaultWebClient), userStore = services.userStore,
              cachedKeys = container.resolve(ServiceKeys::cachedKeyStore),
              vaultKeys = services.vaultKeyService](const LoginResponse& login) {
              return onboardingservices::runKeyless(
                  std::make_shared<ChooseFobOrQuillmarGoViewModel>(login, vaultWeb, userStore, cachedKeys, vaultKeys));
          };
    return services;
}

} // namespace quillmar
