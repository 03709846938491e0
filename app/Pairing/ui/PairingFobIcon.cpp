#include "app/Pairing/ui/PairingFobIcon.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QVariantAnimation>

#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

namespace {

// Where the lights sit on the fob picture, in its 64-point drawing.
constexpr QPointF BlueLight { 26, 40 };
constexpr QPointF RedLight { 38, 40 };
constexpr qreal LightRadius = 3.5;
constexpr qreal Drawing = 64;

} // namespace

PairingFobIcon::PairingFobIcon(int side, QWidget* parent)
    : QWidget(parent)
    , m_side(side)
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(side, side);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setLoopCount(-1);
    m_animation->setDuration(int(period().count()));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_phase = value.toReal();
        update();
    });
}

void PairingFobIcon::setGeneratingKey(bool generating)
{
    if (m_generatingKey == generating) {
        return;
    }
    m_generatingKey = generating;
    // Keep the place in the cycle: only the speed changes.
    const bool running = isAnimating();
    const qreal phase = m_phase;
    m_animation->stop();
    m_animation->setDuration(int(period().count()));
    if (running) {
        m_animation->start();
        m_animation->setCurrentTime(int(phase * qreal(period().count())));
    }
    update();
}

std::chrono::milliseconds PairingFobIcon::period() const
{
    return m_generatingKey ? Period / 3 : Period;
}

qreal PairingFobIcon::lightOpacity(Light light) const
{
    const qreal wave = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * m_phase);
    if (light == Light::blue) {
        return wave;
    }
    return m_generatingKey ? 0.0 : 1.0 - wave;
}

bool PairingFobIcon::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void PairingFobIcon::showEvent(QShowEvent* event)
{
    m_animation->start();
    QWidget::showEvent(event);
}

void PairingFobIcon::hideEvent(QHideEvent* event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

void PairingFobIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap fob = IconRegistry::image(QStringLiteral("fob.fill"), size(), devicePixelRatioF());
    painter.setOpacity(0.9);
    painter.drawPixmap(0, 0, fob);
    const qreal scale = qreal(m_side) / Drawing;
    painter.setPen(Qt::NoPen);
    const auto drawLight = [&](QPointF centre, const QColor& colour, qreal opacity) {
        painter.setOpacity(opacity);
        painter.setBrush(colour);
        painter.drawEllipse(centre * scale, LightRadius * scale, LightRadius * scale);
    };
    drawLight(BlueLight, QColor(Qt::blue), lightOpacity(Light::blue));
    drawLight(RedLight, QColor(Qt::red), lightOpacity(Light::red));
}

} // namespace quillmar
