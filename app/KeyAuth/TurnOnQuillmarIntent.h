#pragma once

#include <QStringView>

namespace quillmar {

class KeyAuthPeripheralManagerProtocol;
class NotificationCenter;
class SharedSuiteFlags;

// The desktop action that switches phone keys back on: it clears the switch (through the running
// manager when there is one, as the turn-off action sets it) and announces "turnOnQuillmarAtLaunch".
// The caller shows the application's window.
class TurnOnQuillmarIntent {
public:
    static constexpr QStringView title = u"Turn On Quillmar";

    static void perform(
        SharedSuiteFlags& flags, KeyAuthPeripheralManagerProtocol* running, NotificationCenter& notifications);
};

} // namespace quillmar
