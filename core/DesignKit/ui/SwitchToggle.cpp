#include "core/DesignKit/ui/SwitchToggle.h"

#include <QPainter>
#include <QPainterPath>

#include "core/DesignKit/ColorName.h"

namespace quillmar {

SwitchToggle::SwitchToggle(const QColor& tint, QWidget* parent)
    : QCheckBox(parent)
    , m_tint(tint)
{
    setCursor(Qt::PointingHandCursor);
}

QColor SwitchToggle::trackColor() const
{
    QColor track = isChecked() ? m_tint : colorOf(ColorName::buttonSecondaryFill);
    if (!isEnabled()) {
        track.setAlphaF(0.4f);
    }
    return track;
}

QSize SwitchToggle::sizeHint() const
{
    return { TrackWidth + 4, TrackHeight + 4 };
}

QSize SwitchToggle::minimumSizeHint() const
{
    return sizeHint();
}

QRect SwitchToggle::trackRect() const
{
    QRect track(0, 0, TrackWidth, TrackHeight);
    track.moveCenter(rect().center());
    return track;
}

void SwitchToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    const qreal radius = track.height() / 2;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    painter.fillPath(trackPath, trackColor());
    if (hasFocus()) {
        painter.setPen(QPen(colorOf(ColorName::accentColor), 1.5));
        painter.drawPath(trackPath);
    }
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    QColor knobColor = colorOf(ColorName::primary);
    if (!isEnabled()) {
        knobColor = colorOf(ColorName::disabledText);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(knobColor);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

bool SwitchToggle::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

} // namespace quillmar
