#pragma once

#include <functional>
#include <memory>

#include "app/MainWindow/MainPasswordListViewModel.h"
#include "app/MainWindow/ui/HomeView.h"
#include "app/MainWindow/ui/ItemDetailPane.h"
#include "app/KeyAuth/BluetoothAuthStateChecker.h"
#include "app/KeysScreens/KeysScreensServices.h"
#include "app/Onboarding/Flow/OnboardingServices.h"
#include "app/Onboarding/ui/UninstallerAlert.h"
#include "core/PasswordEditing/PasswordProtectedViewModel.h"

class QVariant;
class QWidget;

namespace quillmar {

class AppManager;
class AppTracking;
class GroupShareService;
class CheckForUpdatesViewModel;
class Clock;
class MainWindow;
class MigrationAssistantProtocol;
class NetworkingClient;
class NotificationCenter;
class QuillmarApp;
class WindowRegistry;

namespace platform {
class SettingsStore;
class UrlOpener;
} // namespace platform

// The content of the shell's "main" window: the onboarding while nobody is signed in, otherwise the
// active user's password window behind its gate, whose selected item the Edit menu's password
// commands act on.
class MainWindowScene {
public:
    struct Services {
        AppManager& appManager;
        AppTracking& tracker;
        QuillmarApp& app;
        CheckForUpdatesViewModel& updates;
        platform::UrlOpener& urlOpener;
        WindowRegistry& windows;
        NotificationCenter& center;
        Clock& clock;
        std::shared_ptr<NetworkingClient> networkClient;
        std::shared_ptr<platform::SettingsStore> standardDefaults;
        // Asked for each time the active user's password window is built: its list and its gate.
        std::function<MainPasswordListViewModel::Services()> passwordListServices;
        std::function<PasswordProtectedViewModel::Dependencies()> passwordGate;
        // Asked for each time an item's detail is built.
        std::function<ItemDetailPane::Services()> itemDetailServices;
        // Asked for each time an onboarding is built; empty gives its screens the manager only.
        std::function<OnboardingServices()> onboardingServices = {};
        // Asked for each time an add-password sheet's window is built.
        std::function<PasswordFormServices()> formServices = {};
        // Asked for each time the home screen is built.
        std::function<HomeView::Services()> homeServices = {};
        // Answers the group share requests; without it the request sheet says it cannot.
        std::shared_ptr<GroupShareService> groupShare = {};
        // The radio whose authorisation the "Please Enable Bluetooth" alert follows.
        BluetoothAuthStateChecker::RadioSource bluetoothRadio = {};
        // Asked for each time the active user's password window is built: what its key and lock
        // screens take.
        std::function<KeysScreensServices()> keysScreens = {};
        // Asked for each time a splash is built: the migration it runs when one is pending.
        std::function<std::shared_ptr<MigrationAssistantProtocol>()> makeMigration = {};
        // Asked for each time a user's password window is built: what its clean-up alert uses.
        std::function<UninstallerAlert::Services()> uninstaller = {};
    };

    MainWindowScene() = delete;

    // `made` sees every window built, before it shows.
    static std::function<QWidget*(const QVariant&)> contentBuilder(
        Services services, std::function<void(MainWindow*)> made = {});
};

} // namespace quillmar
