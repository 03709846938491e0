#include "core/DesignKit/ui/TextColor.h"

#include <QFrame>
#include <QPalette>

#include "core/DesignKit/ColorName.h"

namespace quillmar {

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QFrame* makeDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    setTextColor(line, colorOf(ColorName::listSeparator));
    return line;
}

} // namespace quillmar
