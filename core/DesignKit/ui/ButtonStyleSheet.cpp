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

QString filled(ColorName normal, ColorName pressed, ColorName disabled, ColorName label, ColorName pressedLabel,
    ColorName disabledLabel)
{
    const QString block = QStringLiteral("QPushButton%1 { background-color: %2; color: %3; }");
    return QStringLiteral("QPushButton { border: none; border-radius: %1px; padding: %2px %3px; }")
               .arg(CornerRadius::button)
               .arg(Padding::input)
               .arg(Padding::large)
        + block.arg(QString(), rgba(colorOf(normal)), rgba(colorOf(label)))
        + block.arg(QStringLiteral(":pressed"), rgba(colorOf(pressed)), rgba(colorOf(pressedLabel)))
        + block.arg(QStringLiteral(":disabled"), rgba(colorOf(disabled)), rgba(colorOf(disabledLabel)));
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

QString ButtonStyleSheet::tertiary(ButtonRole role, bool windowActive)
{
    const auto label = [&](bool enabled, bool pressed) {
        return buttonstylesheet_detail::rgba(colorOf(tertiaryButtonLabel(role, { enabled, pressed, windowActive })));
    };
    return QStringLiteral("QPushButton { border: none; background: transparent; padding: 0px; color: %1; }"
                          "QPushButton:pressed { color: %2; }"
                          "QPushButton:disabled { color: %3; }")
        .arg(label(true, false), label(true, true), label(false, false));
}

QString ButtonStyleSheet::segment()
{
    const ButtonState normal { true, false };
    const ButtonState pressed { true, true };
    const QString block = QStringLiteral("QPushButton%1 { background-color: %2; color: %3; }");
    const auto fill = [](ColorName name) { return buttonstylesheet_detail::rgba(colorOf(name)); };
    return QStringLiteral("QPushButton { border: none; border-radius: %1px; padding: %2px %3px; }")
               .arg(CornerRadius::button)
               .arg(Padding::small)
               .arg(Padding::input)
        + block.arg(QString(), fill(secondaryButtonFill(normal)), fill(secondaryButtonLabel(normal)))
        + block.arg(QStringLiteral(":pressed"), fill(secondaryButtonFill(pressed)), fill(secondaryButtonLabel(pressed)))
        + block.arg(QStringLiteral(":checked"), fill(primaryButtonFill(ButtonRole::none, normal)),
            fill(primaryButtonLabel(normal)));
}

} // namespace quillmar
