#include "core/DesignKit/ui/AnimateIcon.h"

#include <QPainter>
#include <QVariantAnimation>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

AnimateIcon::AnimateIcon(Kind kind, const QString& name, QSize size, QWidget* parent)
    : QLabel(parent)
    , m_kind(kind)
    , m_name(name)
    , m_size(size)
    , m_animation(new QVariantAnimation(this))
{
    setAlignment(Qt::AlignCenter);
    m_animation->setStartValue(0.35);
    m_animation->setKeyValueAt(0.5, 1.0);
    m_animation->setEndValue(0.35);
    m_animation->setDuration(1200);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_phase = value.toReal();
        render();
    });
    render();
}

bool AnimateIcon::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void AnimateIcon::showEvent(QShowEvent* event)
{
    m_animation->start();
    QLabel::showEvent(event);
}

void AnimateIcon::hideEvent(QHideEvent* event)
{
    m_animation->stop();
    QLabel::hideEvent(event);
}

void AnimateIcon::render()
{
    QPixmap picture = m_kind == Kind::system
        ? IconRegistry::symbol(m_name, m_size, colorOf(ColorName::accentColor), devicePixelRatioF())
        : IconRegistry::image(m_name, m_size, devicePixelRatioF());
    QPixmap faded(picture.size());
    faded.setDevicePixelRatio(picture.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(m_phase);
    painter.drawPixmap(0, 0, picture);
    painter.end();
    setPixmap(faded);
}

} // namespace quillmar
