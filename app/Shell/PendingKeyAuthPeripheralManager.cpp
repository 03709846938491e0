#include "app/Shell/PendingKeyAuthPeripheralManager.h"

#include "app/Proximity/GeoFenceMonitor.h"
#include "base/QMLogger.h"
#include "core/Account/UserStore.h"
#include "platform/Bluetooth/BluetoothRadio.h"

namespace quillmar {

PendingKeyAuthPeripheralManager::PendingKeyAuthPeripheralManager(std::shared_ptr<platform::BluetoothRadio> radio,
    std::shared_ptr<UserStore> userStore, std::shared_ptr<GeoFenceMonitor> geofence)
    : m_radio(std::move(radio))
    , m_userStore(std::move(userStore))
    , m_geofence(std::move(geofence))
{
    QMLogger::generic().info(u"%{public}@: not available in this build (radio %{public}@)",
        { QStringLiteral("PendingKeyAuthPeripheralManager"), enumText(m_radio->state()) });
}

void PendingKeyAuthPeripheralManager::deleteLock(const std::shared_ptr<Lock>&) { }

} // namespace quillmar
