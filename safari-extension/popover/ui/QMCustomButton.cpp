#include "safari-extension/popover/ui/QMCustomButton.h"

#include "safari-extension/popover/ui/PopoverLook.h"

namespace quillmar::safari {

QMCustomButton::QMCustomButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves no focus mark behind.
    setFocusPolicy(Qt::TabFocus);
    setBackgroundColor(m_backgroundColor);
}

void QMCustomButton::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    // The caption is a deeper blue than the frame: the frame's own blue reads at 2.5:1 on white, this
    // one at 6.9:1 (6:1 on the pressed fill).
    setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 2px solid %2; border-radius: 0px; "
                       "color: %3; padding: 4px 12px; outline: none; }"
                       "QPushButton:focus { border-color: %7; }"
                       "QPushButton:pressed { background-color: %4; }"
                       "QPushButton:disabled { border-color: %5; color: %6; }")
            .arg(color.name(), borderColor().name(), textColor().name(), color.darker(110).name(),
                QColor(0xc6, 0xc6, 0xc8).name(), QColor(0x76, 0x76, 0x76).name(), PopoverLook::focusColour().name()));
}

} // namespace quillmar::safari
