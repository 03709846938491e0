#pragma once

#include <memory>

#include "app/KeyAuth/KeyAuthPeripheralManagerProtocol.h"

namespace quillmar {

namespace platform {
class BluetoothRadio;
}
class GeoFenceMonitor;
class Lock;
class UserStore;

// Stands in for the manager that serves phone keys opening this computer, until the key authentication subsystem brings
// it. It takes what the real manager will take (the radio, the users' store and the geofence monitor), logs once that
// it is missing, and does nothing else, so that the start-up makes it, and the monitor, exactly when it will make the
// real one.
class PendingKeyAuthPeripheralManager : public KeyAuthPeripheralManagerProtocol {
public:
    PendingKeyAuthPeripheralManager(std::shared_ptr<platform::BluetoothRadio> radio,
        std::shared_ptr<UserStore> userStore, std::shared_ptr<GeoFenceMonitor> geofence);

    bool isAllKeyDisabled() const override { return m_allKeyDisabled; }
    void setAllKeyDisabled(bool disabled) override { m_allKeyDisabled = disabled; }
    bool isQuillmarGoDisabled() const override { return false; }
    void requestSalt(const std::shared_ptr<Lock>&) override { }
    void deleteLock(const std::shared_ptr<Lock>& lock) override;

    const std::shared_ptr<GeoFenceMonitor>& geofence() const { return m_geofence; }

private:
    std::shared_ptr<platform::BluetoothRadio> m_radio;
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<GeoFenceMonitor> m_geofence;
    bool m_allKeyDisabled = false;
};

} // namespace quillmar
