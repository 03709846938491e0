#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "app/Pairing/ChooseFobOrQuillmarGoViewModel.h"
#include "core/Account/LoginResponse.h"

namespace quillmar {

class AppManager;
class NavigationStack;
class OnboardingNavigationViewModel;
class AppTracking;
class AuthenticationWebProtocol;
class CachedKeyStore;
class Clock;
class RecoveryWebClient;
class UserStore;
class VaultKeyService;
class VaultWebProtocol;

namespace platform {
class UrlOpener;
}

// What the onboarding screens need, filled by whoever hosts them (the composition root for the main
// window and its sheets, a test) so that the screens never reach for the service container.
struct OnboardingServices {
    using KeylessResult = ChooseFobOrQuillmarGoViewModel::Result;
    // The keyless set-up of the key-type page for one login.
    using ContinueWithoutKey = std::function<QCoro::Task<KeylessResult>(const LoginResponse&)>;

    AppManager* appManager = nullptr;
    std::shared_ptr<AppTracking> tracker;
    std::shared_ptr<AuthenticationWebProtocol> authentication;
    std::shared_ptr<platform::UrlOpener> urlOpener;
    // The confirmation screen's 5-second checks run on it.
    std::shared_ptr<Clock> clock;
    std::shared_ptr<UserStore> userStore;
    std::shared_ptr<RecoveryWebClient> recoveryWeb;
    std::shared_ptr<VaultKeyService> vaultKeyService;
    ContinueWithoutKey continueWithoutKey;
    // Registers the pages of an account (its pane and what the pane pushes) on the flow's stack; the
    // host supplies them, since they belong to the settings screens.
    std::function<void(NavigationStack&, OnboardingNavigationViewModel&)> registerAccountPages;

    // The key-type page's keyless set-up over these services: a new set-up model for each login.
    static ContinueWithoutKey keylessSetUp(std::shared_ptr<VaultWebProtocol> vaultWeb,
        std::shared_ptr<UserStore> userStore, std::shared_ptr<CachedKeyStore> cachedKeys,
        std::shared_ptr<VaultKeyService> vaultKeys);
};

} // namespace quillmar
