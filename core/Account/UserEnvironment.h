#pragma once

#include <functional>
#include <memory>

#include "core/Account/UserAuthentication.h"
#include "core/KeyDevices/KeyEnvironment.h"

namespace quillmar {

class NotificationCenter;
class User;
class VaultSessionManagerProtocol;

// What every account shares: the authentication rules' settings and clock and the account list
// that one passed biometric check unlocks, the maker of session managers, the centre on which
// state changes are announced (none: not announced), and what the keys read from storage need.
struct UserEnvironment {
    UserAuthentication::Environment authentication;
    std::function<std::shared_ptr<VaultSessionManagerProtocol>(User&)> makeSessionManager;
    NotificationCenter* notifications = nullptr;
    KeyEnvironment keys;
};

} // namespace quillmar
