#include "core/PasswordScreens/ui/VaultObjectOTPCodeView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/PasswordScreens/ui/OTPCodeView.h"

namespace quillmar {

VaultObjectOTPCodeView::VaultObjectOTPCodeView(
    const CredOTPAuth& otpAuth, Clock& clock, platform::Clipboard& clipboard, QWidget* parent)
    : QWidget(parent)
    , m_code(new OTPCodeView(otpAuth, clock, clipboard, this))
{
    auto* caption = new QLabel(QStringLiteral("one-time password"), this);
    caption->setFont(fontFor(FontStyle::footnote, font()));
    QPalette accent = caption->palette();
    accent.setColor(QPalette::WindowText, colorOf(ColorName::accentColor));
    caption->setPalette(accent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(Spacing::tiny));
    layout->addWidget(caption);
    layout->addWidget(m_code);
}

} // namespace quillmar
