#include "core/Account/ui/ListRowModifiers.h"

#include <QColor>
#include <QLabel>

namespace quillmar::ListRowModifiers {

void applyNameIcon(QLabel* label, const QColor& background)
{
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(ListIconSize, ListIconSize);
    label->setStyleSheet(QStringLiteral("QLabel { color: palette(text); background-color: %1; border-radius: %2px; }")
                             .arg(background.name(QColor::HexArgb))
                             .arg(IconCornerRadius));
    label->setProperty(
        SeparatorLeadingInsetProperty, label->property(SeparatorLeadingInsetProperty).toInt() + ListIconSize);
}

void applyZeroListSeparatorInset(QWidget* row)
{
    row->setProperty(SeparatorLeadingInsetProperty, 0);
}

} // namespace quillmar::ListRowModifiers
