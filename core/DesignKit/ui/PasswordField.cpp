#include "core/DesignKit/ui/PasswordField.h"

namespace quillmar {

PasswordField::PasswordField(const QString& title, QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("passwordField"));
    // Qt's password mode also refuses copy, cut and drag of the text.
    setEchoMode(QLineEdit::Password);
    setPlaceholderText(title.isEmpty() ? QStringLiteral("Password") : title);
    // Named by what it asks for, as its placeholder shows, until its screen names it otherwise.
    setAccessibleName(placeholderText());
    setFrame(false);
}

} // namespace quillmar
