#include "core/DesignKit/CenteringLabelStyle.h"

namespace quillmar {

Tint CenteringLabelStyle::iconTint(bool windowActive, bool focused)
{
    if (!windowActive) {
        return { ColorName::secondary, 0.5 };
    }
    if (focused) {
        return { ColorName::primary };
    }
    return { ColorName::accentColor };
}

QColor CenteringLabelStyle::iconColour(bool windowActive, bool focused, const QColor& backdrop)
{
    const Tint tint = iconTint(windowActive, focused);
    if (windowActive) {
        return colorOf(tint);
    }
    return legibleOn(tint, backdrop, MinimumMarkContrast);
}

} // namespace quillmar
