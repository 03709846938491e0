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

} // namespace quillmar
