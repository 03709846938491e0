#include "safari-extension/popover/ui/QMEmptyButton.h"

#include <QPainter>

#include "safari-extension/popover/ui/PopoverLook.h"

namespace quillmar::safari {

QMEmptyButton::QMEmptyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves no focus mark behind.
    setFocusPolicy(Qt::TabFocus);
}

void QMEmptyButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(PopoverLook::focusColour(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

} // namespace quillmar::safari
