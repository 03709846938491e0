#include "app/KeysScreens/LockDetailViewModel.h"

#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "app/Proximity/GeoFenceMonitor.h"
#include "core/KeyDevices/Lock.h"

namespace quillmar {

LockDetailViewModel::LockDetailViewModel(std::shared_ptr<Lock> lock, KeysScreensServices services, QObject* parent)
    : QObject(parent)
    , m_lock(std::move(lock))
    , m_services(std::move(services))
    , m_manager(m_services.keyAuthPeripheralManager ? m_services.keyAuthPeripheralManager() : nullptr)
{
}

bool LockDetailViewModel::isEnabledSwitchDisabled() const
{
    if (m_manager && m_manager->isAllKeyDisabled()) {
        return true;
    }
    const std::shared_ptr<GeoFenceMonitor> geofence = m_services.geofence();
    return geofence && geofence->isOutsideSafeRegions();
}

void LockDetailViewModel::lockEnabledChanged()
{
    Q_EMIT changed();
    if (m_manager) {
        m_manager->requestSalt(m_lock);
    }
}

} // namespace quillmar
