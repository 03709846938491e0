#pragma once

#include <functional>
#include <memory>

#include <QString>

namespace quillmar {

class KeyAuthPeripheralManagerProtocol;
class NotificationCenter;
class SharedSuiteFlags;

// Answers what a later start of the program asks of the running instance: "show" brings the main
// window forward, "turn-off" runs the turn-off action and answers its dialog, "turn-on" shows the
// window and runs the turn-on action. Anything else is logged and ignored.
class InstanceRequestHandler {
public:
    // What the two actions reach.
    struct Services {
        std::shared_ptr<SharedSuiteFlags> flags;
        // The key-authentication peripheral while this computer serves phone keys (some user has a
        // lock); none otherwise, and none in a process that only runs an action and exits.
        std::function<std::shared_ptr<KeyAuthPeripheralManagerProtocol>()> keyAuthPeripheral;
        NotificationCenter* center = nullptr;
    };

    InstanceRequestHandler(Services services, std::function<void()> showMainWindow);

    QString handle(const QString& request) const;

private:
    std::shared_ptr<KeyAuthPeripheralManagerProtocol> runningPeripheral() const;

    Services m_services;
    std::function<void()> m_showMainWindow;
};

} // namespace quillmar
