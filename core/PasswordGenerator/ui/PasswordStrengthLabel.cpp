#include "core/PasswordGenerator/ui/PasswordStrengthLabel.h"

#include "core/DesignKit/FontStyle.h"

namespace quillmar {

PasswordStrengthLabel::PasswordStrengthLabel(Password::Strength strength, QWidget* parent)
    : QLabel(parent)
    , m_strength(strength)
{
    QFont footnote = fontFor(FontStyle::footnote, font());
    footnote.setBold(true);
    setFont(footnote);
    setStrength(strength);
}

void PasswordStrengthLabel::setStrength(Password::Strength strength)
{
    m_strength = strength;
    setText(enumText(strength));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Password::color(strength));
    setPalette(palette);
}

} // namespace quillmar
