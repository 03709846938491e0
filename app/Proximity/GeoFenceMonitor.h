#pragma once

#include <memory>

#include <QList>
#include <QObject>

#include "app/Proximity/GeofenceRegion.h"
#include "platform/Location/LocationAuthorization.h"
#include "platform/Location/RegionState.h"

namespace quillmar {

class NotificationCenter;
class SharedSuiteFlags;

namespace platform {
class Keychain;
class LocationMonitor;
} // namespace platform

// Follows the user's safe regions. It reads the saved regions once, from the keychain item
// "geofenceRegions", and takes every region report of the location service: the region's state is
// updated, "geofenceDidUpdateRegion" is posted with the overall state, and the shared flag
// `isInSafeRegion` is brought in line. It neither adds, removes nor starts watching regions, and
// never asks for location authorization. One per process, on the main thread.
class GeoFenceMonitor : public QObject {
    Q_OBJECT

public:
    GeoFenceMonitor(std::shared_ptr<platform::Keychain> keychain, std::unique_ptr<platform::LocationMonitor> manager,
        NotificationCenter& notifications, std::shared_ptr<SharedSuiteFlags> flags, QObject* parent = nullptr);
    ~GeoFenceMonitor() override;

    // The saved regions with their current states.
    const QList<GeofenceRegion>& monitoredRegions() const { return m_monitoredRegions; }
    // Unknown without regions; inside when any region is inside; otherwise outside, also while every
    // region is still unknown.
    platform::RegionState regionState() const { return regionState(m_monitoredRegions); }
    static platform::RegionState regionState(const QList<GeofenceRegion>& regions);
    // Whether the computer is known to be away from every safe region: some region was reported
    // outside and none inside. Regions not reported on yet prove nothing, so that keys are not held
    // off for good where no report ever comes; `regionState()` reads outside for them.
    bool isOutsideSafeRegions() const { return isOutsideSafeRegions(m_monitoredRegions); }
    static bool isOutsideSafeRegions(const QList<GeofenceRegion>& regions);

    // Takes one report for the platform region `identifier` (matched case-sensitively against the
    // upper-case text of each saved region's identifier).
    void updateState(platform::RegionState state, const QString& identifier);

    // The authorization's text in log lines; a value outside the known cases reads "Unknown <n>".
    static QString authorizationText(platform::LocationAuthorization status);

Q_SIGNALS:
    // After every report, also when no region matched.
    void monitoredRegionsChanged();

private:
    void authorizationChanged();

    QList<GeofenceRegion> m_monitoredRegions;
    std::unique_ptr<platform::LocationMonitor> m_manager;
    NotificationCenter& m_notifications;
    std::shared_ptr<SharedSuiteFlags> m_flags;
};

} // namespace quillmar
