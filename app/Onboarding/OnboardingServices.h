#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "app/Pairing/ChooseFobOrQuillmarGoViewModel.h"
#include "core/Account/LoginResponse.h"

namespace quillmar {

class AppManager;
class AppTracking;
class AuthenticationWebProtocol;
class Clock;
class RecoveryWebClient;
class ServiceContainer;
class UserStore;
class VaultKeyService;

namespace platform {
class UrlOpener;
}

// What the onboarding screens need, handed to the container by whoever hosts it (the main window's
// root, a sheet, a test) so that the screens never reach for the service container themselves.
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

    // Everything from the application's registrations; `urlOpener` and `clock` are the host's own.
    static OnboardingServices resolve(ServiceContainer& container, AppManager& appManager,
        std::shared_ptr<platform::UrlOpener> urlOpener, std::shared_ptr<Clock> clock);
};

} // namespace quillmar
