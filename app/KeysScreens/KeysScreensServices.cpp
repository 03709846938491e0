#include "app/KeysScreens/KeysScreensServices.h"

#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "app/Proximity/GeoFenceMonitor.h"
#include "core/Account/UserStore.h"

namespace quillmar {

std::shared_ptr<KeyAuthPeripheralManagerProtocol> KeysScreensServices::peripheralIfAnyLock() const
{
    if (!userStore || !userStore->hasAnyLock() || !keyAuthPeripheralManager) {
        return nullptr;
    }
    return keyAuthPeripheralManager();
}

bool KeysScreensServices::allKeysDisabled() const
{
    const auto peripheral = peripheralIfAnyLock();
    return peripheral && peripheral->isAllKeyDisabled();
}

bool KeysScreensServices::outsideSafeRegions() const
{
    if (!userStore || !userStore->hasAnyLock()) {
        return false;
    }
    const std::shared_ptr<GeoFenceMonitor> monitor = geofence();
    return monitor && monitor->isOutsideSafeRegions();
}

std::shared_ptr<GeoFenceMonitor> KeysScreensServices::geofence() const
{
    return geofenceMonitor ? geofenceMonitor() : nullptr;
}

} // namespace quillmar
