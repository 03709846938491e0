#include "core/DesignKit/ui/BackgroundView.h"

#include <QPainter>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

BackgroundView::BackgroundView(QWidget* content, bool transparentBackground, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_transparentBackground(transparentBackground)
{
    setObjectName(QStringLiteral("qmBackground"));
    content->setParent(this);
}

QSize BackgroundView::sizeHint() const
{
    return m_content->sizeHint();
}

void BackgroundView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The content column: the whole width up to the widest column, centred, the whole height.
    const int column = qMin(width(), static_cast<int>(Sizing::maxContentWidth));
    m_content->setGeometry((width() - column) / 2, 0, column, height());
    // A window dragged through many sizes holds one picture, not one per size.
    m_picture = QPixmap();
}

void BackgroundView::paintEvent(QPaintEvent*)
{
    // A screen that brings its own background inside another's (a password prompt in place of a
    // list) shows the outer one: a second picture drawn to the inner column's size would not meet
    // the first at the column's edges.
    for (const QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (qobject_cast<const BackgroundView*>(above)) {
            return;
        }
    }
    // Every repaint of a child that does not fill itself (a list answering a keystroke) paints this
    // under it: the picture at the window's size is drawn once, and the painter's clip keeps the copy
    // to the part repainted.
    if (m_picture.isNull() || m_picture.devicePixelRatio() != devicePixelRatioF()) {
        m_picture = IconRegistry::drawnImage(
            QStringLiteral("defaultBackground"), size(), devicePixelRatioF(), Qt::IgnoreAspectRatio);
    }
    QPainter painter(this);
    painter.fillRect(rect(), colorOf(ColorName::containerColor));
    painter.drawPixmap(rect(), m_picture);
}

} // namespace quillmar
