#pragma once

#include <memory>

namespace quillmar {

class AppSettings;
class NotificationCenter;
class UserStore;
class WindowRegistry;

// Installs the contents of every scene but "main": About, the log, the two-factor PIN window a
// browser request opens for an account, a key's statistics window (its key looked up among every
// signed-in user's keys when it opens), and the settings and vault-password windows (whose screens
// here stand in until the program installs its own).
class ShellScenes {
public:
    ShellScenes() = delete;

    static void install(WindowRegistry& registry, UserStore& userStore, NotificationCenter& center,
        std::shared_ptr<AppSettings> settings);
};

} // namespace quillmar
