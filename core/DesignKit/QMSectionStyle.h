#pragma once

#include "base/EnumTable.h"

namespace quillmar {

// Whether a section was made for a list or a form. Kept for the callers; a section draws the same
// in both, taking its look from the container it sits in.
enum class QMSectionStyle { list, form };

template <>
inline constexpr auto enumTable<QMSectionStyle> = makeEnumTable<QMSectionStyle, int>(
    u"QMSectionStyle", { { QMSectionStyle::list, 0, u"list" }, { QMSectionStyle::form, 1, u"form" } });

} // namespace quillmar
