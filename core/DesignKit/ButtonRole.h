#pragma once

#include "core/DesignKit/ColorName.h"

namespace quillmar {

// What a button does, for its look only: a role never changes what a key press runs.
enum class ButtonRole { none, cancel, destructive };

// The state a button style draws.
struct ButtonState {
    bool enabled = true;
    bool pressed = false;
    // Whether the window that shows the button is the active one.
    bool windowActive = true;
};

// Filled call to action (destructive role: the dangerous one).
ColorName primaryButtonFill(ButtonRole role, ButtonState state);
ColorName primaryButtonLabel(ButtonState state);
// Filled, quieter alternative: no role and no disabled look of its own.
ColorName secondaryButtonFill(ButtonState state);
ColorName secondaryButtonLabel(ButtonState state);
// Text-only button in the accent colour.
Tint tertiaryButtonLabel(ButtonRole role, ButtonState state);
// The continue button joined to an input field.
ColorName continuousButtonFill(ButtonState state);
ColorName continuousButtonLabel(ButtonState state);

} // namespace quillmar
