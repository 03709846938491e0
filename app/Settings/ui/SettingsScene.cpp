#include "app/Settings/ui/SettingsScene.h"

#include "app/Settings/ui/ExtensionSettingsView.h"
#include "app/Settings/ui/MacSettingsView.h"
#include "app/Settings/ui/SettingsView.h"
#include "app/Shell/ui/CloseWindowKeys.h"

namespace quillmar {

WindowRegistry::ContentBuilder SettingsScene::contentBuilder(Services services)
{
    return [services = std::move(services)](const QVariant&) -> QWidget* {
        auto* general = new SettingsView(new SettingsViewModel(services.settings, services.loginItem,
                                             services.inputAccess, services.toggleBiometrics),
            services.tracker);
        auto* extension
            = new ExtensionSettingsView(services.urlOpener, services.settings->groupStore(), services.safari);
        auto* view = new MacSettingsView(general, extension, *services.center, *services.clock, services.opener);
        if (services.makeDebugSettings) {
            view->addDebugTab(services.makeDebugSettings());
        }
        CloseWindowKeys::install(view);
        return view;
    };
}

} // namespace quillmar
