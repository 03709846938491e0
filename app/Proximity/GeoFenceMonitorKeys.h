#pragma once

#include <QStringView>

namespace quillmar::GeoFenceMonitorKeys {

// The keychain item holding the user's safe regions, a JSON array of `GeofenceRegion`.
inline constexpr QStringView regionsItem = u"geofenceRegions";
// Posted after every region report; its object is a `RegionStateBox` with the overall state.
inline constexpr QStringView didUpdateRegion = u"geofenceDidUpdateRegion";

} // namespace quillmar::GeoFenceMonitorKeys
