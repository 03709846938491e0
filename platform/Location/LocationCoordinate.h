#pragma once

namespace quillmar::platform {

// A point on the map, in degrees.
struct LocationCoordinate {
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const LocationCoordinate&, const LocationCoordinate&) = default;
};

} // namespace quillmar::platform
