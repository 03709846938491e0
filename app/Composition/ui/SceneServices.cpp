#include "app/Composition/ui/SceneServices.h"

#include "app/Composition/MainWindowServices.h"
#include "app/Composition/ServiceKeys.h"
#include "app/Composition/ShellServices.h"
#include "app/Settings/ui/AccountPages.h"
#include "app/Sharing/GroupShareService.h"
#include "app/Shell/AppManager.h"
#include "app/Shell/MigrationAssistant.h"
#include "app/Shell/QuillmarApp.h"
#include "app/Shell/QuillmarDaemonClient.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/BiometricAuth.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/ServiceContainer.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/PasswordScreens/FaviconLoader.h"
#include "core/PasswordScreens/ui/MemorablePasswordGeneratorView.h"
#include "core/VaultSessions/SignedKeyCheck.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "platform/Keyboard/KeyboardFactory.h"
#include "platform/LegacyCleanup/linux/DaemonLegacyCleanup.h"
#include "platform/Safari/linux/UnavailableSafariExtensionHost.h"
#include "platform/ScreenCapture/ScreenCaptureFactory.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

SettingsScene::Services settingsSceneServices(const SceneHost& host, platform::LoginItem& loginItem)
{
    ServiceContainer& container = host.container;
    return {
        .settings = container.resolve(ServiceKeys::appSettings),
        .loginItem = std::shared_ptr<platform::LoginItem>(std::shared_ptr<void>(), &loginItem),
        .inputAccess = container.resolve(ServiceKeys::keyboard)->access,
        .toggleBiometrics = [&container](bool enable) -> QCoro::Task<bool> {
            const auto check = std::dynamic_pointer_cast<BiometricAuth>(container.resolve(ServiceKeys::biometricAuth));
            if (!check) {
                co_return false;
            }
            auto toggling = check->toggleBiometrics(enable);
            co_return co_await toggling;
        },
        .tracker = host.tracker,
        .urlOpener = host.urlOpener,
        .safari = std::make_shared<platform::UnavailableSafariExtensionHost>(),
        .center = &host.center,
        .clock = &Clock::system(),
        .opener = &host.windows,
        .makeDebugSettings = host.makeDebugSettings,
    };
}

MainWindowScene::Services mainWindowSceneServices(const SceneHost& host)
{
    ServiceContainer& container = host.container;
    // The item forms: usernames to suggest, the password generator (a popover in this application)
    // with its memorable options, and the event reports of a save.
    const std::shared_ptr<platform::SettingsStore> standardDefaults = container.resolve(ServiceKeys::standardDefaults);
    auto formServices = [&container, &center = host.center, standardDefaults] {
        return PasswordFormServices {
            .vaultObjectCache = container.resolve(ServiceKeys::vaultObjectCache),
            .presentGenerator = EditSecureVaultObjectFieldEditingView::generatorPresenter(*standardDefaults, true,
                center, Clock::system(),
                [](PasswordGeneratorViewModel& model, QWidget* parent) -> QWidget* {
                    return new MemorablePasswordGeneratorView(model, parent);
                }),
            .eventClient = container.resolve(ServiceKeys::networkClient),
            .makeScreenCapture = [] { return std::shared_ptr<platform::ScreenCapture>(platform::makeScreenCapture()); },
        };
    };
    const SharingServices sharing {
        .accounts = container.resolve(ServiceKeys::authenticationClient),
        .networkClient = container.resolve(ServiceKeys::networkClient),
        .groupShare = std::make_shared<GroupShareService>(
            container.resolve(ServiceKeys::signedKeyCheck), container.resolve(ServiceKeys::networkClient)),
    };
    auto itemDetailServices
        = [&container, &pasteboard = host.pasteboard, &clipboard = host.clipboard, formServices, sharing] {
              PasswordFormServices forms = formServices();
              const std::shared_ptr<platform::SettingsStore> settings = container.resolve(ServiceKeys::userDefaults);
              const TwoFactorChecker::BiometricFactory makeBiometric
                  = [&container] { return container.resolve(ServiceKeys::biometricAuth); };
              return ItemDetailPane::Services {
                  .model = {
                      .settings = settings,
                      .makeBiometric = makeBiometric,
                      .eventClient = container.resolve(ServiceKeys::networkClient),
                  },
                  .detail = {
                      .model = { .settings = settings, .makeBiometric = makeBiometric },
                      .pasteboard = &pasteboard,
                      .clipboard = &clipboard,
                      .clock = &Clock::system(),
                      .icons = { .loader = container.resolve(ServiceKeys::faviconLoader), .settings = settings },
                  },
                  // The application's own edit and share sheets.
                  .makeEditSheet = {},
                  .makeShareSheet = {},
                  .forms = std::move(forms),
                  .sharing = sharing,
              };
          };
    auto homeServices = [&container] {
        std::shared_ptr<VaultObjectCache> cache = container.resolve(ServiceKeys::vaultObjectCache);
        const std::shared_ptr<platform::SettingsStore> settings = container.resolve(ServiceKeys::userDefaults);
        // The split view adds the rows' pages and labels.
        return HomeView::Services {
            .sections = {
                .cache = std::move(cache),
                .icons = { .loader = container.resolve(ServiceKeys::faviconLoader), .settings = settings },
                .open = {},
                .makeLockControl = {},
                .makeKeyLabel = {},
                .makeLockLabel = {},
            },
            .userStore = container.resolve(ServiceKeys::userStore),
            .detail = {},
            .makeItemDetail = {},
            .makeKeyDetail = {},
            .makeLockDetail = {},
        };
    };
    // The system clock lives as long as the program: the pointer only lends it.
    auto onboarding = [&container, &appManager = host.appManager, urlOpener = host.urlOpener, &center = host.center,
                          &pasteboard = host.pasteboard, sharing, makeDebugSettings = host.makeDebugSettings] {
        OnboardingServices services = onboardingServices(
            container, appManager, urlOpener, std::shared_ptr<Clock>(std::shared_ptr<Clock>(), &Clock::system()));
        services.makeDebugSettings = makeDebugSettings;
        // The account list's pages: each account's pane and what it pushes.
        services.registerAccountPages = AccountPages::registrar({
            .account = {
                .client = container.resolve(ServiceKeys::networkClient),
                .authentication = container.resolve(ServiceKeys::authenticationClient),
                .recoveryWeb = services.recoveryWeb,
                .userStore = services.userStore,
            },
            .appManager = &appManager,
            .cachedKeys = container.resolve(ServiceKeys::cachedKeyStore),
            .groupShare = sharing.groupShare,
            .pasteboard = &pasteboard,
            .center = &center,
            .clock = &Clock::system(),
        });
        return services;
    };
    auto keysScreens = [&container, &center = host.center, &windows = host.windows, tracker = host.tracker] {
        return KeysScreensServices {
            .networkClient = container.resolve(ServiceKeys::networkClient),
            .userStore = container.resolve(ServiceKeys::userStore),
            .keyAuthPeripheralManager
            = [&container] { return container.resolve(ServiceKeys::keyAuthPeripheralManager); },
            .geofenceMonitor = [&container] { return container.resolve(ServiceKeys::geofenceMonitor); },
            .tracker = tracker.get(),
            .center = &center,
            .clock = &Clock::system(),
            .opener = &windows,
            .openKeyStats
            = [&windows](
                  const SerialNumber& serial) { windows.openWindow(WindowIds::keyStats.toString(), serial.text()); },
        };
    };
    return {
        .appManager = host.appManager,
        .tracker = *host.tracker,
        .app = host.app,
        .updates = host.updates,
        .urlOpener = *host.urlOpener,
        .windows = host.windows,
        .center = host.center,
        .clock = Clock::system(),
        .networkClient = container.resolve(ServiceKeys::networkClient),
        .standardDefaults = container.resolve(ServiceKeys::standardDefaults),
        .passwordListServices = [&container] { return mainPasswordListServices(container); },
        .passwordGate = [&container] { return passwordGateDependencies(container); },
        .itemDetailServices = itemDetailServices,
        .onboardingServices = onboarding,
        .formServices = formServices,
        .homeServices = homeServices,
        .groupShare = sharing.groupShare,
        .bluetoothRadio = [&container] { return container.resolve(ServiceKeys::bluetoothRadio); },
        .keysScreens = keysScreens,
        .makeMigration = [&container]() -> std::shared_ptr<MigrationAssistantProtocol> {
            return std::make_shared<MigrationAssistant>(migrationAssistantServices(container));
        },
        .uninstaller =
            [&container, &app = host.app] {
                return UninstallerAlert::Services {
                    .standardDefaults = container.resolve(ServiceKeys::standardDefaults),
                    .userStore = &app.userStore(),
                    .makeClient = [] { return QuillmarDaemonClient::create(); },
                    .makeCleanup = [] { return platform::DaemonLegacyCleanup::make(); },
                };
            },
    };
}

} // namespace quillmar
