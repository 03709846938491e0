#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include "platform/Location/RegionState.h"

namespace quillmar {

// One of the user's safe regions: a named circle on the map, with the state the location service
// last reported for it. The state is never stored: a region read back is unknown until reported on.
struct GeofenceRegion {
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
        friend bool operator==(const Coordinate&, const Coordinate&) = default;
    };

    QUuid identifier;
    QString name;
    Coordinate center;
    // In metres.
    double radius = 0;
    std::optional<QString> cityName;
    platform::RegionState state = platform::RegionState::unknown;

    // The identifier as the location service reports it: upper-case hexadecimal with hyphens.
    QString identifierText() const;

    // "latitude", "longitude", "radius", "identifier" and "name" are required; "cityName" may be
    // absent or null. Throws `DecodingError`.
    static GeofenceRegion fromJson(const QJsonObject& object);
    // "cityName" is written as null when there is none.
    QJsonObject toJson() const;

    friend bool operator==(const GeofenceRegion&, const GeofenceRegion&) = default;
};

} // namespace quillmar
