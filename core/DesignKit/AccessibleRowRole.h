#pragma once

#include <Qt>

namespace quillmar {

// The item data under which a row of the design kit's item views (AccessibleInterfaces::adoptItemView)
// tells a screen reader what it is: a QAccessible::Role as an int, QAccessible::Heading for a section
// header. A row without it is a list or tree item.
inline constexpr int AccessibleRowRole = Qt::UserRole + 0xA11;

} // namespace quillmar
