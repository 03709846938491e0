#include "core/DesignKit/ui/AnimateIcon.h"

#include <QTimer>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

namespace {

IconRegistry::Source sourceOf(AnimateIcon::Kind kind)
{
    return kind == AnimateIcon::Kind::system ? IconRegistry::Source::symbol : IconRegistry::Source::image;
}

} // namespace

AnimateIcon::AnimateIcon(Kind kind, const QString& name, QSize size, QWidget* parent)
    : QLabel(parent)
    , m_kind(kind)
    , m_name(name)
    , m_size(size)
    , m_layerCount(IconRegistry::variableLayerCount(sourceOf(kind), name))
    , m_shownLayer(m_layerCount > 0 ? 1 : 0)
    , m_timer(new QTimer(this))
{
    setAlignment(Qt::AlignCenter);
    m_timer->setInterval(StepMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &AnimateIcon::step);
    render();
}

bool AnimateIcon::isAnimating() const
{
    return m_timer->isActive();
}

void AnimateIcon::showEvent(QShowEvent* event)
{
    // The screen it is shown on may draw at another pixel ratio than the one it was made for.
    render();
    if (m_layerCount > 1) {
        m_timer->start();
    }
    QLabel::showEvent(event);
}

void AnimateIcon::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QLabel::hideEvent(event);
}

void AnimateIcon::step()
{
    m_shownLayer = m_shownLayer % m_layerCount + 1;
    render();
}

void AnimateIcon::render()
{
    const qreal ratio = devicePixelRatioF();
    if (m_frames.isEmpty() || ratio != m_framesRatio) {
        m_frames.clear();
        m_framesRatio = ratio;
        const QColor tint = colorOf(ColorName::accentColor);
        if (m_layerCount == 0) {
            m_frames.append(m_kind == Kind::system ? IconRegistry::symbol(m_name, m_size, tint, ratio)
                                                   : IconRegistry::image(m_name, m_size, ratio));
        }
        for (int layer = 1; layer <= m_layerCount; ++layer) {
            m_frames.append(IconRegistry::variableLayerFrame(sourceOf(m_kind), m_name, m_size, tint, ratio, layer));
        }
    }
    setPixmap(m_frames.at(std::max(m_shownLayer - 1, 0)));
}

} // namespace quillmar
