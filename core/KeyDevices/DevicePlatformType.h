#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// The platform of a key device. Encodes as its integer; any other integer is no platform.
enum class DevicePlatformType : int { fob = 0, iPhone = 1, android = 2 };

template <>
inline constexpr auto enumTable<DevicePlatformType> = makeEnumTable<DevicePlatformType, int>(u"DevicePlatformType",
    { { DevicePlatformType::fob, 0, u"fob" }, { DevicePlatformType::iPhone, 1, u"iPhone" },
        { DevicePlatformType::android, 2, u"android" } });

} // namespace quillmar
