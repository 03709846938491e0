#pragma once

#include "core/DesignKit/ButtonRole.h"

class QPushButton;

namespace quillmar {

// Gives a push button the text-only look, greyed while its window is not the active one. The style
// sheet holds both looks, so a window gaining or losing activation repaints the button without
// setting a style sheet (each one is parsed, and the button polished, again).
struct TertiaryButtonStyle {
    static void apply(QPushButton* button, ButtonRole role = ButtonRole::none);
};

} // namespace quillmar
