#include "safari-extension/popover/ui/QMCustomButton.h"

namespace quillmar::safari {

QMCustomButton::QMCustomButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setBackgroundColor(m_backgroundColor);
}

void QMCustomButton::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 2px solid %2; border-radius: 0px; "
                                 "color: %2; padding: 4px 12px; }")
                      .arg(color.name(), borderColor().name()));
}

} // namespace quillmar::safari
