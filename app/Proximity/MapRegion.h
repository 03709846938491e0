#pragma once

#include "platform/Location/LocationCoordinate.h"

namespace quillmar {

// The part of the map on screen: its centre and how many degrees it spans each way.
struct MapRegion {
    struct Span {
        double latitudeDelta = 0;
        double longitudeDelta = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };

    platform::LocationCoordinate center;
    Span span;

    friend bool operator==(const MapRegion&, const MapRegion&) = default;
};

} // namespace quillmar
