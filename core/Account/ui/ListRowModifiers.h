#pragma once

#include "core/DesignKit/ui/RowSeparators.h"

class QColor;
class QLabel;
class QWidget;

namespace quillmar {

// List-row shaping shared by the item lists. A row's separator starts at the leading inset its
// widget carries in the property "separatorLeadingInset", which list delegates read.
namespace ListRowModifiers {

inline constexpr const char* SeparatorLeadingInsetProperty = RowSeparators::LeadingInsetProperty;

// The letter icon of an item: semibold text in the primary text colour, centred in a square of the
// list icon's size on `background` with the icons' corner radius; the row separator starts one icon
// width further in.
void applyNameIcon(QLabel* label, const QColor& background);

// The row separator starts at the row's leading edge.
void applyZeroListSeparatorInset(QWidget* row);

} // namespace ListRowModifiers

} // namespace quillmar
