#include "core/Account/ui/ListRowModifiers.h"

#include <QColor>
#include <QLabel>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/Sizing.h"

namespace quillmar::ListRowModifiers {

void applyNameIcon(QLabel* label, const QColor& background)
{
    constexpr int side = static_cast<int>(Sizing::listIcon);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(side, side);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; border-radius: %3px; }")
                             .arg(colorOf(ColorName::primary).name(QColor::HexArgb), background.name(QColor::HexArgb))
                             .arg(CornerRadius::icon));
    // Measured from the icon's own leading edge: the line starts where the icon ends.
    label->setProperty(SeparatorLeadingInsetProperty, side);
}

void applyZeroListSeparatorInset(QWidget* row)
{
    row->setProperty(SeparatorLeadingInsetProperty, 0);
}

} // namespace quillmar::ListRowModifiers
