#pragma once

#include <functional>
#include <memory>

#include "app/Settings/SettingsViewModel.h"
#include "app/Shell/ui/WindowRegistry.h"

namespace quillmar {

class AppTracking;
class Clock;
class NotificationCenter;
class WindowOpener;

namespace platform {
class InputAccess;
class LoginItem;
class SafariExtensionHost;
class UrlOpener;
} // namespace platform

// The content of the settings window, built each time the window opens.
class SettingsScene {
public:
    struct Services {
        std::shared_ptr<AppSettings> settings;
        std::shared_ptr<platform::LoginItem> loginItem;
        std::shared_ptr<platform::InputAccess> inputAccess;
        SettingsViewModel::BiometricToggle toggleBiometrics;
        std::shared_ptr<AppTracking> tracker;
        std::shared_ptr<platform::UrlOpener> urlOpener;
        std::shared_ptr<platform::SafariExtensionHost> safari;
        NotificationCenter* center = nullptr;
        Clock* clock = nullptr;
        // Opens the log viewer from a banner's "Show Detail".
        WindowOpener* opener = nullptr;
        // The debug tab's content, made with each window; none: no debug tab.
        std::function<QWidget*()> makeDebugSettings = {};
    };

    SettingsScene() = delete;

    static WindowRegistry::ContentBuilder contentBuilder(Services services);
};

} // namespace quillmar
