#include "app/Onboarding/Flow/OnboardingServices.h"

#include "core/VaultSessions/VaultKeyService.h"
#include "core/Account/UserStore.h"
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

OnboardingServices::ContinueWithoutKey OnboardingServices::keylessSetUp(std::shared_ptr<VaultWebProtocol> vaultWeb,
    std::shared_ptr<UserStore> userStore, std::shared_ptr<CachedKeyStore> cachedKeys,
    std::shared_ptr<VaultKeyService> vaultKeys)
{
    return [vaultWeb = std::move(vaultWeb), userStore = std::move(userStore), cachedKeys = std::move(cachedKeys),
               vaultKeys = std::move(vaultKeys)](const LoginResponse& login) {
        return onboardingservices::runKeyless(
            std::make_shared<ChooseFobOrQuillmarGoViewModel>(login, vaultWeb, userStore, cachedKeys, vaultKeys));
    };
}

} // namespace quillmar
