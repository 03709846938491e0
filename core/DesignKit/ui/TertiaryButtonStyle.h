#pragma once

#include "core/DesignKit/ButtonRole.h"

class QPushButton;

namespace quillmar {

// Gives a push button the text-only look, greyed while its window is not the active one: the label
// alone, in the role's colour for its state. A shared style draws it rather than a style sheet per
// button, which Qt parses, matches and polishes anew for each button and each of its descendants.
struct TertiaryButtonStyle {
    static void apply(QPushButton* button, ButtonRole role = ButtonRole::none);
};

} // namespace quillmar
