#include "core/PasswordScreens/ui/WebsiteNameIcon.h"

#include "core/Account/ui/ListRowModifiers.h"
#include "core/DesignKit/ColorName.h"
#include "core/PasswordScreens/WebsiteIconLetters.h"

namespace quillmar {

WebsiteNameIcon::WebsiteNameIcon(const QString& label, QWidget* parent)
    : QLabel(WebsiteIconLetters::letters(label), parent)
    , m_background(WebsiteIconLetters::color(label))
{
    setObjectName(QStringLiteral("websiteNameIcon"));
    // The item's letter icon, after which a list row's separator starts.
    ListRowModifiers::applyNameIcon(this, colorOf(m_background));
}

} // namespace quillmar
