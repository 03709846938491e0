#include "app/KeyAuth/TurnOnQuillmarIntent.h"

#include "app/KeyAuth/KeyAuthNotifications.h"
#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/VaultSessions/SharedSuiteFlags.h"

namespace quillmar {

void TurnOnQuillmarIntent::perform(
    SharedSuiteFlags& flags, KeyAuthPeripheralManagerProtocol* running, NotificationCenter& notifications)
{
    notifications.post(KeyAuthNotifications::turnOnQuillmarAtLaunch.toString());
    if (running) {
        running->setAllKeyDisabled(false);
    }
    flags.setAllKeyDisabled(false);
}

} // namespace quillmar
