#include "app/KeysScreens/LockControlToggleViewModel.h"

#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "app/KeysScreens/KeysScreensKeys.h"
#include "app/Proximity/GeoFenceMonitorKeys.h"
#include "core/DesignKit/NotificationObservation.h"

namespace quillmar {

LockControlToggleViewModel::LockControlToggleViewModel(KeysScreensServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    readFlag();
    if (m_services.center) {
        NotificationObservation::addObserver(*m_services.center, GeoFenceMonitorKeys::didUpdateRegion.toString(),
            nullptr, m_notifications, this, [this](const Notification&) { Q_EMIT changed(); });
        // The flag also changes through "Enable All" and the desktop actions: the switch follows.
        NotificationObservation::addObserver(*m_services.center, KeysScreensNotifications::allKeysEnabled.toString(),
            nullptr, m_notifications, this, [this](const Notification&) { readFlag(); });
    }
}

void LockControlToggleViewModel::readFlag()
{
    if (const auto peripheral = m_services.peripheralIfAnyLock()) {
        const bool enabled = !peripheral->isAllKeyDisabled();
        if (enabled != m_isKeyEnabled) {
            m_isKeyEnabled = enabled;
            Q_EMIT isKeyEnabledChanged(enabled);
        }
    }
}

void LockControlToggleViewModel::setIsKeyEnabled(bool enabled)
{
    if (enabled != m_isKeyEnabled) {
        m_isKeyEnabled = enabled;
        Q_EMIT isKeyEnabledChanged(enabled);
    }
    if (const auto peripheral = m_services.peripheralIfAnyLock()) {
        peripheral->setAllKeyDisabled(!enabled);
    }
}

} // namespace quillmar
