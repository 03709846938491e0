#include "app/KeysScreens/LockControlToggleViewModel.h"

#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"
#include "app/KeysScreens/KeysScreensKeys.h"
#include "app/Proximity/GeoFenceMonitorKeys.h"

namespace quillmar {

LockControlToggleViewModel::LockControlToggleViewModel(KeysScreensServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    readFlag();
    if (m_services.center) {
        m_notifications.push_back(m_services.center->observe(
            GeoFenceMonitorKeys::didUpdateRegion.toString(), this, [this](const Notification&) { Q_EMIT changed(); }));
        // The flag also changes through "Enable All" and the desktop actions: the switch follows.
        m_notifications.push_back(m_services.center->observe(
            KeysScreensNotifications::allKeysEnabled.toString(), this, [this](const Notification&) { readFlag(); }));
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
