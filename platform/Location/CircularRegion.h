#pragma once

#include <QString>

namespace quillmar::platform {

// A circle on the map that the location service watches: entering and leaving it are reported under
// its identifier.
struct CircularRegion {
    QString identifier;
    double latitude = 0;
    double longitude = 0;
    // In metres.
    double radius = 0;

    friend bool operator==(const CircularRegion&, const CircularRegion&) = default;
};

} // namespace quillmar::platform
