#include "core/DesignKit/ui/InitialIcon.h"

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/InitialIconStyle.h"
#include "core/DesignKit/Sizing.h"

namespace quillmar {

InitialIcon::InitialIcon(const QString& name, int index, QWidget* parent)
    : QLabel(parent)
    , m_initial(InitialIconStyle::initialsOf(name))
    , m_index(index)
{
    setObjectName(QStringLiteral("initialIcon"));
    setTextFormat(Qt::PlainText);
    setText(m_initial.toUpper());
    setFont(fontFor(FontStyle::semibold, font()));
    setAlignment(Qt::AlignCenter);
    const int side = static_cast<int>(Sizing::listIcon);
    setFixedSize(side, side);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; border-radius: %3px; }")
                      .arg(colorOf(ColorName::primary).name(), colorOf(InitialIconStyle::backgroundOf(index)).name())
                      .arg(CornerRadius::icon));
    setProperty(SeparatorLeadingInsetProperty, side);
}

} // namespace quillmar
