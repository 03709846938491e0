#pragma once

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Spacing.h"

namespace quillmar {

// Lines up a column of labels: every icon sits in a fixed-width column, its colour following focus
// and the window's state.
struct CenteringLabelStyle {
    static constexpr qreal iconColumnWidth = Spacing::tiny + 18;
    static constexpr qreal spacing = Spacing::standard;

    // An inactive window greys every icon, focus or not; focus then wins over the accent.
    static Tint iconTint(bool windowActive, bool focused);
};

} // namespace quillmar
