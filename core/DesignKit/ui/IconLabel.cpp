#include "core/DesignKit/ui/IconLabel.h"

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

IconLabel::IconLabel(const QString& title, const QString& systemImage, QWidget* parent, const QColor& tint)
    : QLabel(parent)
    , m_title(title)
{
    setAccessibleName(title);
    setPixmap(IconRegistry::symbol(
        systemImage, QSize(16, 16), tint.isValid() ? tint : colorOf(ColorName::primary), devicePixelRatioF()));
}

} // namespace quillmar
