#pragma once

#include <functional>
#include <memory>

namespace quillmar {

class KeyAuthPeripheralManagerProtocol;
class NotificationCenter;
class SharedSuiteFlags;

// What the "turn off" and "turn on" actions reach: the shared flag, the phone keys' running
// peripheral and the application's notifications.
struct AppIntentServices {
    std::shared_ptr<SharedSuiteFlags> flags;
    // The key-authentication peripheral while this computer serves phone keys (some user has a lock);
    // none otherwise, and none in a process that only runs an action and exits.
    std::function<std::shared_ptr<KeyAuthPeripheralManagerProtocol>()> keyAuthPeripheral;
    NotificationCenter* center = nullptr;
};

} // namespace quillmar
