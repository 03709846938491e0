#pragma once

#include <QColor>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Spacing.h"

namespace quillmar {

// Lines up a column of labels: every icon sits in a fixed-width column, its colour following focus
// and the window's state.
struct CenteringLabelStyle {
    static constexpr qreal iconColumnWidth = Spacing::tiny + 18;
    static constexpr qreal spacing = Spacing::standard;
    // Where every title of the column starts, from the label's leading edge.
    static constexpr qreal titleOffset = iconColumnWidth + spacing;

    // An inactive window greys every icon, focus or not; focus then wins over the accent.
    static Tint iconTint(bool windowActive, bool focused);
    // The tint as drawn over `backdrop`: the inactive grey is lifted just as far as an icon needs to
    // stand out from what lies under it (3:1); the other tints read there already.
    static QColor iconColour(bool windowActive, bool focused, const QColor& backdrop);
};

} // namespace quillmar
