#pragma once

namespace quillmar {

class NotificationCenter;
class UserStore;
class WindowRegistry;

// Installs the contents of every scene but "main": About, the log, the two-factor PIN window a
// browser request opens for an account, and the per-key, settings and vault-password windows (whose
// screens here stand in until their subsystems exist or the program installs its own).
class ShellScenes {
public:
    ShellScenes() = delete;

    static void install(WindowRegistry& registry, UserStore& userStore, NotificationCenter& center);
};

} // namespace quillmar
