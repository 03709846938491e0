#include "app/KeyAuth/TurnOffQuillmarIntent.h"

#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "core/VaultSessions/SharedSuiteFlags.h"

namespace quillmar {

QString TurnOffQuillmarIntent::perform(SharedSuiteFlags& flags, KeyAuthPeripheralManagerProtocol* running)
{
    if (running) {
        running->setAllKeyDisabled(true);
    }
    flags.setAllKeyDisabled(true);
    return dialog.toString();
}

} // namespace quillmar
