#include "app/Shell/Windows/ui/MainWindowScene.h"

#include "app/MainWindow/PasswordMenuCommands.h"
#include "app/MainWindow/ui/MainBranchView.h"
#include "app/Shell/MigrationAssistant.h"
#include "app/Shell/Windows/ui/MainMenuBar.h"
#include "app/Shell/Windows/ui/MainWindow.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Foundation/LivePointer.h"

namespace quillmar {

std::function<QWidget*(const QVariant&)> MainWindowScene::contentBuilder(
    Services services, std::function<void(MainWindow*)> made)
{
    return [services = std::move(services), made = std::move(made)](const QVariant&) -> QWidget* {
        // The split view publishes its last item as the window tears it down: the window is no longer
        // there to take it by then.
        auto window = std::make_shared<LivePointer<MainWindow>>();
        const std::shared_ptr<platform::SettingsStore> standardDefaults = services.standardDefaults;
        auto makeMainBranch
            = [services, standardDefaults, window](const std::shared_ptr<User>& user, QWidget* parent) -> QWidget* {
            MainSplitView::Environment split { services.passwordListServices(), standardDefaults,
                services.networkClient, services.appManager, services.center, services.clock, &services.windows,
                [window](std::shared_ptr<VaultObject> object) {
                    if (*window) {
                        (*window)->menus()->passwordCommands()->setFocusedObject(std::move(object));
                    }
                },
                services.onboardingServices,
                [itemDetailServices = services.itemDetailServices](std::shared_ptr<VaultObject> object,
                    std::shared_ptr<User> owner, std::function<void()> deleted) -> QWidget* {
                    return new ItemDetailPane(
                        std::move(object), std::move(owner), itemDetailServices(), std::move(deleted));
                },
                services.formServices ? services.formServices() : PasswordFormServices {}, services.homeServices,
                services.keysScreens };
            split.uninstaller = services.uninstaller;
            return new MainBranchView(user, std::move(split), services.passwordGate(), parent);
        };
        ContentView::Environment environment { services.appManager, services.tracker,
            services.makeMigration ? services.makeMigration
                                   : [standardDefaults]() -> std::shared_ptr<MigrationAssistantProtocol> {
                // No daemon client: nothing to take over, as where the previous version never ran.
                MigrationAssistant::Services none;
                none.standardDefaults = standardDefaults;
                return std::make_shared<MigrationAssistant>(std::move(none));
            },
            services.windows, services.clock, services.center, services.bluetoothRadio, services.onboardingServices,
            std::move(makeMainBranch), services.groupShare, services.networkClient };
        *window = new MainWindow(std::move(environment), services.app, services.updates, services.urlOpener);
        if (made) {
            made(*window);
        }
        return *window;
    };
}

} // namespace quillmar
