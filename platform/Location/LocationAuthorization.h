#pragma once

#include "base/EnumTable.h"

namespace quillmar::platform {

// Whether the user lets this application follow the computer's location. A backend may report a raw
// value outside the listed cases.
enum class LocationAuthorization {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorizedAlways = 3,
    authorizedWhenInUse = 4,
};

} // namespace quillmar::platform

namespace quillmar {

template <>
inline constexpr auto enumTable<platform::LocationAuthorization> = makeEnumTable<platform::LocationAuthorization, int>(
    u"LocationAuthorization",
    {
        { platform::LocationAuthorization::notDetermined, 0, u"Not determined" },
        { platform::LocationAuthorization::restricted, 1, u"Restricted" },
        { platform::LocationAuthorization::denied, 2, u"Denied" },
        { platform::LocationAuthorization::authorizedAlways, 3, u"Authorized Always" },
        { platform::LocationAuthorization::authorizedWhenInUse, 4, u"Authorized When in Use" },
    });

} // namespace quillmar
