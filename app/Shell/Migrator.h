#pragma once

#include <memory>

namespace quillmar {

class AppSettings;
class UserStore;

// Carries the per-key device options of the known keys over into the application-wide settings, at
// every start: the first key that asks for walk-away locking turns it on, and the first that asks for
// device unlock turns that on. Never turns either off.
struct Migrator {
    std::shared_ptr<UserStore> userStore;
    std::shared_ptr<AppSettings> appSettings;

    void migrate() const;
};

} // namespace quillmar
