#pragma once

#include <functional>
#include <memory>

#include "app/Settings/ui/SettingsScene.h"
#include "app/Shell/Windows/ui/MainWindowScene.h"

namespace quillmar {

class AppManager;
class AppTracking;
class CheckForUpdatesViewModel;
class NotificationCenter;
class Pasteboard;
class QuillmarApp;
class ServiceContainer;
class WindowRegistry;

namespace platform {
class Clipboard;
class LoginItem;
class UrlOpener;
} // namespace platform

// What the program lends the windows' scenes: its container and the objects it makes once and keeps
// for the whole run. The bundles made from it hold these by reference, so each must outlive every
// window.
struct SceneHost {
    ServiceContainer& container;
    AppManager& appManager;
    QuillmarApp& app;
    CheckForUpdatesViewModel& updates;
    WindowRegistry& windows;
    NotificationCenter& center;
    std::shared_ptr<AppTracking> tracker;
    std::shared_ptr<platform::UrlOpener> urlOpener;
    // The item detail's copies go through one pasteboard on the desktop's clipboard.
    Pasteboard& pasteboard;
    platform::Clipboard& clipboard;
    // The developer controls, for the settings window's debug tab and the sign-in screen; none where
    // the program shows them nowhere.
    std::function<QWidget*()> makeDebugSettings = {};
};

// The settings window's services, made for each window (a new extension host each time; the keyboard
// is the process's). The login item is lent: it lives as long as the program.
SettingsScene::Services settingsSceneServices(const SceneHost& host, platform::LoginItem& loginItem);

// The main window's services: the long-lived ones now, and for each screen a bundle made each time
// the screen is built.
MainWindowScene::Services mainWindowSceneServices(const SceneHost& host);

} // namespace quillmar
