#include "core/DesignKit/ui/ActivityIndicator.h"

#include <QPainter>
#include <QVariantAnimation>

namespace quillmar {

ActivityIndicator::ActivityIndicator(QWidget* parent)
    : QWidget(parent)
    , m_rotation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("activityIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(360.0);
    m_rotation->setDuration(900);
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

bool ActivityIndicator::isAnimating() const
{
    return m_rotation->state() == QAbstractAnimation::Running;
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height()) - 3;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPen pen(palette().color(QPalette::WindowText), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawArc(box, static_cast<int>(-m_angle * 16), 270 * 16);
}

void ActivityIndicator::showEvent(QShowEvent* event)
{
    m_rotation->start();
    QWidget::showEvent(event);
}

void ActivityIndicator::hideEvent(QHideEvent* event)
{
    m_rotation->stop();
    QWidget::hideEvent(event);
}

} // namespace quillmar
