#include "core/DesignKit/ui/Icon.h"

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

Icon::Icon(Source source, const QString& name, IconSize size, QWidget* parent)
    : QLabel(parent)
    , m_source(source)
    , m_name(name)
    , m_size(size)
    , m_tint(colorOf(ColorName::primary))
{
    const int side = rawValue(size);
    setFixedSize(side, side);
    setAlignment(Qt::AlignCenter);
    render();
}

void Icon::setTint(const QColor& tint)
{
    m_tint = tint;
    render();
}

void Icon::render()
{
    const QSize square(rawValue(m_size), rawValue(m_size));
    setPixmap(m_source == Source::system ? IconRegistry::symbol(m_name, square, m_tint, devicePixelRatioF())
                                         : IconRegistry::image(m_name, square, devicePixelRatioF()));
}

} // namespace quillmar
