#include "app/KeysScreens/LockListViewModel.h"

#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "core/Account/UserStore.h"

namespace quillmar {

LockListViewModel::LockListViewModel(KeysScreensServices services, QObject* parent)
    : BluetoothAuthStateChecker(*services.userStore, {}, parent)
    , m_services(std::move(services))
{
    // Made now when some user has a lock, as the list's first drawing would.
    m_services.peripheralIfAnyLock();
}

bool LockListViewModel::allKeysEnabled() const
{
    const auto peripheral = m_services.peripheralIfAnyLock();
    return peripheral && !peripheral->isAllKeyDisabled();
}

void LockListViewModel::setAllKeysEnabled(bool enabled)
{
    if (const auto peripheral = m_services.peripheralIfAnyLock()) {
        peripheral->setAllKeyDisabled(!enabled);
    }
}

std::shared_ptr<GeoFenceMonitor> LockListViewModel::geofenceMonitor() const
{
    return m_services.userStore->hasAnyLock() ? m_services.geofence() : nullptr;
}

bool LockListViewModel::keysDisabled() const
{
    const auto peripheral = m_services.peripheralIfAnyLock();
    if (!peripheral) {
        return true;
    }
    // The peripheral's own answer covers both conditions; asked apart too, so that a peripheral that
    // has not read the regions yet cannot show the locks as usable.
    return peripheral->isQuillmarGoDisabled() || peripheral->isAllKeyDisabled() || m_services.outsideSafeRegions();
}

} // namespace quillmar
