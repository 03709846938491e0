#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>

#include "app/Proximity/GeofenceRegion.h"
#include "app/Proximity/MapRegion.h"
#include "platform/Location/LocationAuthorization.h"
#include "platform/Location/LocationCoordinate.h"

namespace quillmar {

class GeoFenceMonitor;

namespace platform {
class LocationMonitor;
} // namespace platform

// The model behind the map on which the user picks a safe region. With its own location service it
// centres the map once on where the computer stands, as soon as the user allows it, and then stops
// following; a saved region being edited keeps the map where it is. It publishes the region being
// edited (name and radius), the saved regions as the map's annotations and the authorization. It
// neither saves, adds nor removes regions. Main thread only.
class SetupGeofenceViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    // The map starts on the first saved region's centre (else 0, 0) spanning 0.01 degrees each way; the
    // edited region is nameless with a 100 m radius; the annotations are the monitor's regions. The
    // location service's first authorization report is taken once the event loop runs, as the
    // system's service sends one after it is set up.
    SetupGeofenceViewModel(std::shared_ptr<GeoFenceMonitor> geofence,
        std::unique_ptr<platform::LocationMonitor> manager, QObject* parent = nullptr);
    ~SetupGeofenceViewModel() override;

    static constexpr double InitialSpan = 0.01;
    static constexpr double InitialRadius = 100;

    const std::shared_ptr<GeoFenceMonitor>& geofence() const { return m_geofence; }
    const MapRegion& mapRegion() const { return m_mapRegion; }
    void setMapRegion(const MapRegion& region);
    const QList<GeofenceRegion>& annotations() const { return m_annotations; }
    void setAnnotations(const QList<GeofenceRegion>& annotations);
    platform::LocationAuthorization authorizationStatus() const { return m_authorizationStatus; }
    // Metres.
    double radius() const { return m_radius; }
    void setRadius(double radius);
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const std::optional<GeofenceRegion>& selectedRegion() const { return m_selectedRegion; }
    void setSelectedRegion(std::optional<GeofenceRegion> region) { m_selectedRegion = std::move(region); }

Q_SIGNALS:
    void mapRegionChanged();
    void annotationsChanged();
    void authorizationStatusChanged();
    void radiusChanged();
    void nameChanged();

private:
    void locationsUpdated(const QList<platform::LocationCoordinate>& locations);
    void authorizationChanged();

    std::shared_ptr<GeoFenceMonitor> m_geofence;
    std::unique_ptr<platform::LocationMonitor> m_manager;
    MapRegion m_mapRegion;
    QList<GeofenceRegion> m_annotations;
    platform::LocationAuthorization m_authorizationStatus = platform::LocationAuthorization::notDetermined;
    double m_radius = InitialRadius;
    QString m_name;
    std::optional<GeofenceRegion> m_selectedRegion;
};

} // namespace quillmar
