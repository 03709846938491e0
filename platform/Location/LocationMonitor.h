#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "platform/Location/CircularRegion.h"
#include "platform/Location/LocationAuthorization.h"
#include "platform/Location/LocationCoordinate.h"
#include "platform/Location/RegionState.h"

namespace quillmar::platform {

// The system's location service as far as the product uses it: watching circular regions and
// reporting, under each region's identifier, when the computer enters or leaves one or where it stands
// relative to it. Reports arrive on the thread the monitor lives on (the main thread).
class LocationMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // False where the system cannot watch regions at all; regions are then never reported on.
    virtual bool isMonitoringAvailable() const = 0;
    virtual LocationAuthorization authorizationStatus() const = 0;

    // Starts watching `region` (replacing a region with the same identifier), or stops watching the
    // region with `identifier`; stopping one that is not watched does nothing.
    virtual void startMonitoring(const CircularRegion& region) = 0;
    virtual void stopMonitoring(const QString& identifier) = 0;
    virtual QList<CircularRegion> monitoredRegions() const = 0;

    // Between these two the service reports where the computer stands (`locationsUpdated`), as often as
    // it learns something new; nothing is reported without the user's authorization.
    virtual void startUpdatingLocation() = 0;
    virtual void stopUpdatingLocation() = 0;

Q_SIGNALS:
    void regionEntered(const QString& identifier);
    void regionExited(const QString& identifier);
    void regionStateDetermined(const QString& identifier, quillmar::platform::RegionState state);
    // The service failed; `message` describes the failure.
    void monitoringFailed(const QString& message);
    void authorizationChanged(quillmar::platform::LocationAuthorization status);
    // Positions learnt since the last report, oldest first.
    void locationsUpdated(const QList<quillmar::platform::LocationCoordinate>& locations);
};

} // namespace quillmar::platform
