#pragma once

#include <QLineEdit>

namespace quillmar {

// A borderless field for a password, always masked: there is no way to show its text in clear.
// Without a title its placeholder is "Password"; a screen reader hears its placeholder as its name.
class PasswordField : public QLineEdit {
    Q_OBJECT

public:
    explicit PasswordField(const QString& title = QString(), QWidget* parent = nullptr);
};

} // namespace quillmar
