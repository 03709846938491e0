#include "app/Proximity/ui/PhoneMarker.h"

#include <QPainter>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

namespace {

constexpr int PhoneSide = 22;
// The platform's quaternary label style.
constexpr qreal QuaternaryOpacity = 0.18;

// Two arcs facing away from the phone, `gap` points from its centre on each side.
void drawWaves(QPainter& painter, const QPointF& centre, qreal gap, const QColor& color)
{
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const qreal radius = gap;
    const QRectF circle(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
    painter.drawArc(circle, -40 * 16, 80 * 16);
    painter.drawArc(circle, 140 * 16, 80 * 16);
}

} // namespace

PhoneMarker::PhoneMarker(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("phoneMarker"));
    setFixedSize(MarkerWidth, MarkerHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PhoneMarker::setWavesShown(bool shown)
{
    if (m_wavesShown == shown) {
        return;
    }
    m_wavesShown = shown;
    update();
}

void PhoneMarker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = colorOf(ColorName::primary);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPixmap phone = IconRegistry::symbol(SymbolName, QSize(PhoneSide, PhoneSide), primary, devicePixelRatioF());
    const QSizeF phoneSize = phone.deviceIndependentSize();
    painter.drawPixmap(QPointF(centre.x() - phoneSize.width() / 2, centre.y() - phoneSize.height() / 2), phone);
    drawWaves(painter, centre, 13, m_wavesShown ? primary : Qt::transparent);
    drawWaves(painter, centre, 19, colorOf(Tint { ColorName::primary, QuaternaryOpacity }));
}

} // namespace quillmar
