#include "app/Proximity/SetupGeofenceViewModel.h"

#include <QTimer>

#include "app/Proximity/GeoFenceMonitor.h"
#include "base/QMLogger.h"
#include "platform/Location/LocationMonitor.h"

namespace quillmar {

namespace {

MapRegion initialMapRegion(const QList<GeofenceRegion>& regions)
{
    MapRegion region;
    if (!regions.isEmpty()) {
        region.center = { regions.first().center.latitude, regions.first().center.longitude };
    }
    region.span = { SetupGeofenceViewModel::InitialSpan, SetupGeofenceViewModel::InitialSpan };
    return region;
}

} // namespace

SetupGeofenceViewModel::SetupGeofenceViewModel(
    std::shared_ptr<GeoFenceMonitor> geofence, std::unique_ptr<platform::LocationMonitor> manager, QObject* parent)
    : QObject(parent)
    , m_geofence(std::move(geofence))
    , m_manager(std::move(manager))
    , m_mapRegion(initialMapRegion(m_geofence->monitoredRegions()))
    , m_annotations(m_geofence->monitoredRegions())
{
    using platform::LocationMonitor;
    connect(m_manager.get(), &LocationMonitor::locationsUpdated, this, &SetupGeofenceViewModel::locationsUpdated);
    connect(m_manager.get(), &LocationMonitor::monitoringFailed, this,
        [](const QString& message) { QMLogger::tethering().error(u"Location manager did fail: %@", { message }); });
    connect(
        m_manager.get(), &LocationMonitor::authorizationChanged, this, &SetupGeofenceViewModel::authorizationChanged);
    QTimer::singleShot(0, this, &SetupGeofenceViewModel::authorizationChanged);
}

SetupGeofenceViewModel::~SetupGeofenceViewModel() = default;

void SetupGeofenceViewModel::setMapRegion(const MapRegion& region)
{
    if (m_mapRegion == region) {
        return;
    }
    m_mapRegion = region;
    Q_EMIT mapRegionChanged();
}

void SetupGeofenceViewModel::setAnnotations(const QList<GeofenceRegion>& annotations)
{
    if (m_annotations == annotations) {
        return;
    }
    m_annotations = annotations;
    Q_EMIT annotationsChanged();
}

void SetupGeofenceViewModel::setRadius(double radius)
{
    if (m_radius == radius) {
        return;
    }
    m_radius = radius;
    Q_EMIT radiusChanged();
}

void SetupGeofenceViewModel::setName(const QString& name)
{
    if (m_name == name) {
        return;
    }
    m_name = name;
    Q_EMIT nameChanged();
}

void SetupGeofenceViewModel::locationsUpdated(const QList<platform::LocationCoordinate>& locations)
{
    // The map is centred once per start of updates and never follows the computer around.
    if (!m_selectedRegion && !locations.isEmpty()) {
        MapRegion region = m_mapRegion;
        region.center = locations.last();
        setMapRegion(region);
    }
    m_manager->stopUpdatingLocation();
}

void SetupGeofenceViewModel::authorizationChanged()
{
    const platform::LocationAuthorization status = m_manager->authorizationStatus();
    QMLogger::tethering().error(
        u"Location Manager did change authorization: %{public}s", { GeoFenceMonitor::authorizationText(status) });
    if (m_authorizationStatus != status) {
        m_authorizationStatus = status;
        Q_EMIT authorizationStatusChanged();
    }
    if (status == platform::LocationAuthorization::authorizedAlways
        || status == platform::LocationAuthorization::authorizedWhenInUse) {
        m_manager->startUpdatingLocation();
    }
}

} // namespace quillmar
