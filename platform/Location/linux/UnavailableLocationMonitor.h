#pragma once

#include "platform/Location/LocationMonitor.h"

namespace quillmar::platform {

// Linux desktops have no service that watches regions for an application: the backend says so
// (monitoring unavailable, authorization not determined), keeps no region and never reports, neither a
// region nor a position. The first request to watch a region is logged, once per process.
class UnavailableLocationMonitor final : public LocationMonitor {
    Q_OBJECT

public:
    using LocationMonitor::LocationMonitor;

    bool isMonitoringAvailable() const override { return false; }
    LocationAuthorization authorizationStatus() const override { return LocationAuthorization::notDetermined; }
    void startMonitoring(const CircularRegion& region) override;
    void stopMonitoring(const QString&) override { }
    QList<CircularRegion> monitoredRegions() const override { return {}; }
    void startUpdatingLocation() override { }
    void stopUpdatingLocation() override { }
};

} // namespace quillmar::platform
