#include "app/Proximity/ui/CustomSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/DesignKit/ColorName.h"

namespace quillmar {

namespace {

const QColor ThumbColor(142, 142, 147);
const QColor ThumbShadow(0, 0, 0, 84);

} // namespace

CustomSlider::CustomSlider(double value, KeyRangeRules::Range range, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_range(range)
{
    setObjectName(QStringLiteral("customSlider"));
    setFixedHeight(ControlHeight);
    setMinimumWidth(ThumbDiameter * 2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CustomSlider::setValue(double value)
{
    if (m_value == value) {
        return;
    }
    m_value = value;
    update();
}

qreal CustomSlider::thumbX() const
{
    return width() * KeyRangeRules::trackFraction(m_value, m_range);
}

void CustomSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (ControlHeight - TrackHeight) / 2.0, width(), TrackHeight);
    QPainterPath clip;
    clip.addRoundedRect(track, 10, 10);
    painter.save();
    painter.setClipPath(clip);
    // The empty part of the track shows how far the range can go: at half strength the secondary grey
    // fades below what a mark needs on the window, so it is made only as strong as it must be to read.
    painter.fillRect(
        track, legibleOn(Tint { ColorName::secondary, 0.5 }, palette().color(QPalette::Window), MinimumMarkContrast));
    painter.fillRect(QRectF(track.left(), track.top(), thumbX(), track.height()), colorOf(ColorName::accentColor));
    painter.restore();

    const QPointF centre(thumbX(), ThumbCentreY);
    const qreal radius = ThumbDiameter / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThumbShadow);
    painter.drawEllipse(centre, radius + 1, radius + 1);
    painter.setBrush(ThumbColor);
    painter.drawEllipse(centre, radius, radius);
}

void CustomSlider::mousePressEvent(QMouseEvent* event)
{
    dragTo(event->position().x());
}

void CustomSlider::mouseMoveEvent(QMouseEvent* event)
{
    dragTo(event->position().x());
}

void CustomSlider::dragTo(qreal x)
{
    m_value = KeyRangeRules::dragValue(x, width(), m_range);
    update();
    Q_EMIT valueChanged(m_value);
}

} // namespace quillmar
