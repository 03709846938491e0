#include "core/DesignKit/ButtonRole.h"

namespace quillmar {

ColorName primaryButtonFill(ButtonRole role, ButtonState state)
{
    const bool destructive = role == ButtonRole::destructive;
    if (!state.enabled) {
        return destructive ? ColorName::buttonDestructiveDisabled : ColorName::buttonPrimaryDisabled;
    }
    if (state.pressed) {
        return destructive ? ColorName::buttonDestructivePressed : ColorName::buttonPrimaryPressed;
    }
    return destructive ? ColorName::buttonDestructiveFill : ColorName::buttonPrimaryFill;
}

ColorName primaryButtonLabel(ButtonState state)
{
    return state.enabled && !state.pressed ? ColorName::primary : ColorName::secondary;
}

ColorName secondaryButtonFill(ButtonState state)
{
    return state.pressed ? ColorName::buttonSecondaryPressed : ColorName::buttonSecondaryFill;
}

ColorName secondaryButtonLabel(ButtonState state)
{
    return state.pressed ? ColorName::secondary : ColorName::primary;
}

Tint tertiaryButtonLabel(ButtonRole role, ButtonState state)
{
    if (role == ButtonRole::destructive) {
        if (!state.enabled) {
            return { ColorName::secondary, 0.8 };
        }
        return { ColorName::red, state.pressed ? 0.5 : 1.0 };
    }
    if (!state.windowActive) {
        return { ColorName::disabledText };
    }
    if (!state.enabled) {
        return { ColorName::secondary, 0.8 };
    }
    return { ColorName::accentColor, state.pressed ? 0.5 : 1.0 };
}

ColorName continuousButtonFill(ButtonState state)
{
    if (!state.enabled) {
        return ColorName::buttonPrimaryDisabled;
    }
    return state.pressed ? ColorName::buttonPrimaryPressed : ColorName::buttonPrimaryFill;
}

ColorName continuousButtonLabel(ButtonState state)
{
    return primaryButtonLabel(state);
}

} // namespace quillmar
