#pragma once

#include "platform/Location/LocationMonitor.h"

namespace quillmar::platform {

// A location service kept in memory: it remembers the watched regions, and tests make it report
// region events, failures and authorization changes, as the system's service would.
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

    // Scripting: each reports as the system's service does, whether or not the region is watched.
    void simulateEnter(const QString& identifier) { Q_EMIT regionEntered(identifier); }
    void simulateExit(const QString& identifier) { Q_EMIT regionExited(identifier); }
    void simulateState(const QString& identifier, RegionState state)
    {
        Q_EMIT regionStateDetermined(identifier, state);
    }
    void simulateFailure(const QString& message) { Q_EMIT monitoringFailed(message); }
    void setAuthorizationStatus(LocationAuthorization status)
    {
        m_authorization = status;
        Q_EMIT authorizationChanged(status);
    }

private:
    LocationAuthorization m_authorization = LocationAuthorization::notDetermined;
    QList<CircularRegion> m_regions;
};

} // namespace quillmar::platform
