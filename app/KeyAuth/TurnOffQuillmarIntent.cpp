#include "app/KeyAuth/TurnOffQuillmarIntent.h"

#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "core/VaultSessions/SharedSuiteFlags.h"

namespace quillmar {

TurnOffQuillmarIntent::TurnOffQuillmarIntent(AppIntentServices services)
    : m_services(std::move(services))
{
}

QString TurnOffQuillmarIntent::perform() const
{
    m_services.flags->setAllKeyDisabled(true);
    if (m_services.keyAuthPeripheral) {
        if (const auto peripheral = m_services.keyAuthPeripheral()) {
            peripheral->setAllKeyDisabled(true);
        }
    }
    return Dialog.toString();
}

} // namespace quillmar
