#include "app/KeyAuth/TurnOnQuillmarIntent.h"

#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "app/Shell/ShellKeys.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/VaultSessions/SharedSuiteFlags.h"

namespace quillmar {

TurnOnQuillmarIntent::TurnOnQuillmarIntent(AppIntentServices services)
    : m_services(std::move(services))
{
}

void TurnOnQuillmarIntent::perform() const
{
    if (m_services.center) {
        m_services.center->post(ShellNotifications::turnOnQuillmarAtLaunch.toString());
    }
    m_services.flags->setAllKeyDisabled(false);
    if (m_services.keyAuthPeripheral) {
        if (const auto peripheral = m_services.keyAuthPeripheral()) {
            peripheral->setAllKeyDisabled(false);
        }
    }
}

} // namespace quillmar
