#pragma once

#include <memory>

#include "app/KeyAuth/BluetoothAuthStateChecker.h"
#include "app/KeysScreens/KeysScreensServices.h"

namespace quillmar {

class GeoFenceMonitor;

// The lock list's model: the "Enable All" switch over the phone-key peripheral's all-keys flag, and
// the geofence the list asks whether the computer is away from every safe region. Both are consulted
// only while some user has a lock; without one the switch reads off and writes nothing.
class LockListViewModel : public BluetoothAuthStateChecker {
    Q_OBJECT

public:
    explicit LockListViewModel(KeysScreensServices services, QObject* parent = nullptr);

    bool allKeysEnabled() const;
    void setAllKeysEnabled(bool enabled);
    // The geofence while some user has a lock.
    std::shared_ptr<GeoFenceMonitor> geofenceMonitor() const;
    // Away from every safe region, while some user has a lock.
    bool isOutsideSafeLocations() const { return m_services.outsideSafeRegions(); }
    // What a row counts as: no lock at all, all keys off, or away from every safe region.
    bool keysDisabled() const;

    const KeysScreensServices& services() const { return m_services; }

private:
    KeysScreensServices m_services;
};

} // namespace quillmar
