#include "core/DesignKit/ui/PasswordField.h"

#include <QKeyEvent>

namespace quillmar {

PasswordField::PasswordField(const QString& title, QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("passwordField"));
    setEchoMode(QLineEdit::Password);
    setPlaceholderText(title.isEmpty() ? QStringLiteral("Password") : title);
    setFrame(false);
    // Keep the text out of input-method previews and predictive helpers.
    setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void PasswordField::keyPressEvent(QKeyEvent* event)
{
    // A masked field never gives its text away, not even by copy or drag.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace quillmar
