#pragma once

#include <memory>

namespace quillmar::platform {
class UrlOpener;
}

namespace quillmar {

class AppSettings;
class NotificationCenter;
class UserStore;
class WindowRegistry;

// Installs the contents of the shell's own scenes: About, the log, the two-factor PIN window a
// browser request opens for an account, and a key's statistics window (its key looked up among every
// signed-in user's keys when it opens). The program installs "main", "settings" and "authUser" itself,
// since their screens need services this installer is not given. The log's Share hands the export
// file's folder to `opener` (the desktop's file manager); without one it does nothing.
class ShellScenes {
public:
    ShellScenes() = delete;

    static void install(WindowRegistry& registry, UserStore& userStore, NotificationCenter& center,
        std::shared_ptr<AppSettings> settings, std::shared_ptr<platform::UrlOpener> opener = nullptr);
};

} // namespace quillmar
