#pragma once

namespace quillmar {

// Whether this computer is inside the user's safe region, as the proximity monitors last saw it.
enum class GeofenceStatus {
    notSet,
    inside,
    outside,
};

} // namespace quillmar
