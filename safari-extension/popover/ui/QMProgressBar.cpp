#include "safari-extension/popover/ui/QMProgressBar.h"

#include <QPainter>

namespace quillmar::safari {

QMProgressBar::QMProgressBar(QWidget* parent)
    : QWidget(parent)
{
}

void QMProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double value = m_progressTween.isRunning() ? double(m_progressTween.currentValue) : m_progress;
    painter.fillRect(QRectF(0, 0, value * width(), height()), m_color);
}

void QMProgressBar::hideEvent(QHideEvent* event)
{
    stopTween();
    QWidget::hideEvent(event);
}

} // namespace quillmar::safari
