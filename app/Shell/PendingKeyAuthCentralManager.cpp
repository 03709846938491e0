#include "app/Shell/PendingKeyAuthCentralManager.h"

#include "base/QMLogger.h"
#include "core/Account/UserStore.h"
#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar {

PendingKeyAuthCentralManager::PendingKeyAuthCentralManager(
    std::shared_ptr<platform::BluetoothRadio> radio, std::shared_ptr<UserStore> userStore)
    : m_radio(std::move(radio))
    , m_userStore(std::move(userStore))
{
    QMLogger::generic().info(u"%{public}@: not available in this build (radio %{public}@)",
        { QStringLiteral("PendingKeyAuthCentralManager"), enumText(m_radio->state()) });
}

QCoro::Task<> PendingKeyAuthCentralManager::addKey(std::shared_ptr<QuillmarGo>)
{
    co_return;
}

void PendingKeyAuthCentralManager::deleteKey(const std::shared_ptr<QuillmarGo>&) { }

} // namespace quillmar
