#include "core/PasswordScreens/ui/WebsiteNameIcon.h"

#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/ui/InitialIcon.h"
#include "core/PasswordScreens/WebsiteIconLetters.h"

namespace quillmar {

WebsiteNameIcon::WebsiteNameIcon(const QString& label, QWidget* parent)
    : QLabel(WebsiteIconLetters::letters(label), parent)
    , m_background(WebsiteIconLetters::color(label))
{
    setObjectName(QStringLiteral("websiteNameIcon"));
    const int side = static_cast<int>(Sizing::listIcon);
    setFixedSize(side, side);
    setAlignment(Qt::AlignCenter);
    setFont(fontFor(FontStyle::semibold, font()));
    setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; color: %2; border-radius: %3px; }")
            .arg(colorOf(m_background).name(QColor::HexArgb), colorOf(ColorName::primary).name(QColor::HexArgb))
            .arg(static_cast<int>(CornerRadius::icon)));
    // A list row's separator starts after the icon.
    setProperty(InitialIcon::SeparatorLeadingInsetProperty, Sizing::listIcon);
}

} // namespace quillmar
