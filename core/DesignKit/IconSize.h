#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// The two square icon sizes, by their side in points; no other side makes a size.
enum class IconSize { list, sidebar };

template <>
inline constexpr auto enumTable<IconSize> = makeEnumTable<IconSize, int>(
    u"IconSize", { { IconSize::list, 24, u"list" }, { IconSize::sidebar, 18, u"sidebar" } });

} // namespace quillmar
