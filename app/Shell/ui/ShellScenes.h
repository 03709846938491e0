#pragma once

namespace quillmar {

class NotificationCenter;
class UserStore;
class WindowRegistry;

// Installs the contents of every scene but "main": About, the log, and the per-user, per-key and
// settings windows (whose screens stand in until their subsystems exist).
class ShellScenes {
public:
    ShellScenes() = delete;

    static void install(WindowRegistry& registry, UserStore& userStore, NotificationCenter& center);
};

} // namespace quillmar
