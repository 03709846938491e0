#pragma once

#include "platform/Location/LocationMonitor.h"

namespace quillmar::platform {

// A location service kept in memory: it remembers the watched regions and whether position updates
// run, and tests make it report region events, positions, failures and authorization changes, as the
// system's service would.
class MemoryLocationMonitor final : public LocationMonitor {
    Q_OBJECT

public:
    using LocationMonitor::LocationMonitor;

    bool isMonitoringAvailable() const override { return true; }
    LocationAuthorization authorizationStatus() const override { return m_authorization; }
    void startMonitoring(const CircularRegion& region) override
    {
        stopMonitoring(region.identifier);
        m_regions.append(region);
    }
    void stopMonitoring(const QString& identifier) override
    {
        m_regions.removeIf([&identifier](const CircularRegion& region) { return region.identifier == identifier; });
    }
    QList<CircularRegion> monitoredRegions() const override { return m_regions; }
    void startUpdatingLocation() override { m_updatingLocation = true; }
    void stopUpdatingLocation() override
    {
        m_updatingLocation = false;
        ++m_locationStops;
    }
    bool isUpdatingLocation() const { return m_updatingLocation; }
    // How often updates were asked to stop, also while none ran.
    int locationStops() const { return m_locationStops; }

    // Scripting: each reports as the system's service does, whether or not the region is watched.
    void simulateEnter(const QString& identifier) { Q_EMIT regionEntered(identifier); }
    void simulateExit(const QString& identifier) { Q_EMIT regionExited(identifier); }
    void simulateState(const QString& identifier, RegionState state)
    {
        Q_EMIT regionStateDetermined(identifier, state);
    }
    void simulateFailure(const QString& message) { Q_EMIT monitoringFailed(message); }
    // Reported as the system's service does, whether or not updates were asked for.
    void simulateLocations(const QList<LocationCoordinate>& locations) { Q_EMIT locationsUpdated(locations); }
    void setAuthorizationStatus(LocationAuthorization status)
    {
        m_authorization = status;
        Q_EMIT authorizationChanged(status);
    }

private:
    LocationAuthorization m_authorization = LocationAuthorization::notDetermined;
    QList<CircularRegion> m_regions;
    bool m_updatingLocation = false;
    int m_locationStops = 0;
};

} // namespace quillmar::platform
