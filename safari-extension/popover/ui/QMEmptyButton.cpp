#include "safari-extension/popover/ui/QMEmptyButton.h"

namespace quillmar::safari {

QMEmptyButton::QMEmptyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

} // namespace quillmar::safari
