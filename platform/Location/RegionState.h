#pragma once

#include "base/EnumTable.h"

namespace quillmar::platform {

// Where this computer stands relative to one monitored region, as the location service last reported.
enum class RegionState {
    unknown,
    inside,
    outside,
};

} // namespace quillmar::platform

namespace quillmar {

// Raw values are the numbers other components receive; the texts are those of the log lines (the
// misspelt "Unknonw" included, so existing log searches keep matching).
template <>
inline constexpr auto enumTable<platform::RegionState> = makeEnumTable<platform::RegionState, int>(u"RegionState",
    {
        { platform::RegionState::unknown, 0, u"Unknonw" },
        { platform::RegionState::inside, 1, u"Inside" },
        { platform::RegionState::outside, 2, u"Outside" },
    });

} // namespace quillmar
