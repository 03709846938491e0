#pragma once

#include <functional>

#include <QWidget>

namespace quillmar {

class InputFieldContainer;
class PasswordField;

// A labelled entry of the account password with the error line "Invalid password"; the return key
// runs the caller's action.
class VaultPasswordView : public QWidget {
    Q_OBJECT

public:
    // Labelled "Password for " and the address.
    static VaultPasswordView* forEmail(const QString& email, std::function<void()> action, QWidget* parent = nullptr);
    VaultPasswordView(const QString& label, std::function<void()> action, QWidget* parent = nullptr);

    QString password() const;
    void setPassword(const QString& password);
    void setShowError(bool show);
    bool showsError() const;
    PasswordField* field() const { return m_field; }

Q_SIGNALS:
    void passwordChanged(const QString& password);

private:
    PasswordField* m_field;
    InputFieldContainer* m_container;
};

} // namespace quillmar
