#include "app/Shell/PendingFobCentralManager.h"

#include "base/QMLogger.h"
#include "core/Account/UserStore.h"
#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar {

PendingFobCentralManager::PendingFobCentralManager(
    std::shared_ptr<platform::BluetoothRadio> radio, std::shared_ptr<UserStore> userStore)
    : m_radio(std::move(radio))
    , m_userStore(std::move(userStore))
{
    QMLogger::generic().info(u"%{public}@: not available in this build (radio %{public}@)",
        { QStringLiteral("PendingFobCentralManager"), enumText(m_radio->state()) });
}

void PendingFobCentralManager::didRemoveFob(const std::shared_ptr<Fob>&) { }

} // namespace quillmar
