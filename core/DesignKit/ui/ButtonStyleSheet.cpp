#include "core/DesignKit/ui/ButtonStyleSheet.h"

#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/Padding.h"

namespace quillmar {

namespace buttonstylesheet_detail {

QString rgba(const QColor& colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// A push button's frame with `vertical` and `horizontal` padding and corners of `radius`.
QString frame(qreal vertical, qreal horizontal, qreal radius = CornerRadius::button)
{
    return QStringLiteral("QPushButton { border: none; border-radius: %1px; padding: %2px %3px; }")
        .arg(radius)
        .arg(vertical)
        .arg(horizontal);
}

// The fill and label of one state (`pseudoState` such as ":pressed", empty for the normal one).
QString block(QStringView pseudoState, ColorName fill, ColorName label)
{
    return QStringLiteral("QPushButton%1 { background-color: %2; color: %3; }")
        .arg(pseudoState, rgba(colorOf(fill)), rgba(colorOf(label)));
}

QString filled(ColorName normal, ColorName pressed, ColorName disabled, ColorName label, ColorName pressedLabel,
    ColorName disabledLabel)
{
    // A style sheet drops a corner radius larger than half the button's height altogether, and a
    // one-line label with its padding falls a little short of twice the button radius: the label's
    // room is made tall enough for the corners to round the ends.
    const qreal minimumLabelHeight = 2 * (CornerRadius::button - Padding::input);
    return frame(Padding::input, Padding::large)
        + QStringLiteral("QPushButton { min-height: %1px; }").arg(minimumLabelHeight) + block(u"", normal, label)
        + block(u":pressed", pressed, pressedLabel) + block(u":disabled", disabled, disabledLabel);
}

} // namespace buttonstylesheet_detail

QString ButtonStyleSheet::primary(ButtonRole role)
{
    const ButtonState normal { true, false };
    const ButtonState pressed { true, true };
    const ButtonState disabled { false, false };
    return buttonstylesheet_detail::filled(primaryButtonFill(role, normal), primaryButtonFill(role, pressed),
        primaryButtonFill(role, disabled), primaryButtonLabel(normal), primaryButtonLabel(pressed),
        primaryButtonLabel(disabled));
}

QString ButtonStyleSheet::secondary()
{
    const ButtonState normal { true, false };
    const ButtonState pressed { true, true };
    // No disabled look of its own: a disabled secondary button looks enabled.
    return buttonstylesheet_detail::filled(secondaryButtonFill(normal), secondaryButtonFill(pressed),
        secondaryButtonFill(normal), secondaryButtonLabel(normal), secondaryButtonLabel(pressed),
        secondaryButtonLabel(normal));
}

QString ButtonStyleSheet::segment()
{
    using namespace buttonstylesheet_detail;
    const ButtonState normal { true, false };
    const ButtonState pressed { true, true };
    // A segment is too low for the buttons' round ends (a style sheet would drop that radius and draw
    // square corners): it has the design's standard corners.
    return frame(Padding::small, Padding::input, CornerRadius::standard)
        + block(u"", secondaryButtonFill(normal), secondaryButtonLabel(normal))
        + block(u":pressed", secondaryButtonFill(pressed), secondaryButtonLabel(pressed))
        + block(u":checked", primaryButtonFill(ButtonRole::none, normal), primaryButtonLabel(normal));
}

} // namespace quillmar
