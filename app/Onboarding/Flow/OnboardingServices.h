#pragma once

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "app/KeyAuth/BluetoothAuthStateChecker.h"
#include "app/Onboarding/Flow/KeylessSetupResult.h"
#include "core/Account/LoginResponse.h"
#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class AppManager;
class FobCentralManagerProtocol;
class KeyAuthCentralManagerProtocol;
class LocalLockId;
class PairingLockViewModelProtocol;
class SetupWebClient;
class WindowOpener;
class NavigationStack;
class OnboardingNavigationViewModel;
class AppTracking;
class AuthenticationWebProtocol;
class CachedKeyStore;
class Clock;
class RecoveryWebClient;
class SerialNumberStore;
class UserStore;
class VaultKeyService;
class VaultWebProtocol;

namespace platform {
class UrlOpener;
}

// What the onboarding screens need, filled by whoever hosts them (the composition root for the main
// window and its sheets, a test) so that the screens never reach for the service container.
struct OnboardingServices {
    using KeylessResult = KeylessSetupResult;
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

    // The pairing screens': the radio they scan and pair on, the set-up and vault requests, this
    // computer's lock id, and the key managers a new key is handed to, looked up only then (the
    // managers may start after the screens).
    BluetoothAuthStateChecker::RadioSource bluetoothRadio;
    std::shared_ptr<SetupWebClient> setupWeb;
    std::shared_ptr<LocalLockId> localLockId;
    std::shared_ptr<VaultWebProtocol> vaultWeb;
    std::shared_ptr<CachedKeyStore> cachedKeys;
    std::shared_ptr<SerialNumberStore> serialNumbers;
    std::function<FobCentralManagerProtocol*()> fobCentralManager;
    std::function<KeyAuthCentralManagerProtocol*()> keyAuthCentralManager;
    // Opens the settings window from the Bluetooth notices; none in a host without one.
    WindowOpener* windowOpener = nullptr;
    // The lock-pairing screen's model for a login and the lock this computer becomes; none makes the
    // real one over these services.
    std::function<PairingLockViewModelProtocol*(const LoginResponse&, const LockId&)> makePairingLockModel;
    // The developer controls the sign-in screen offers; none where the host shows them nowhere.
    std::function<QWidget*()> makeDebugSettings;
};

} // namespace quillmar
