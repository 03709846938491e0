#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLineEdit;
class QPushButton;

namespace quillmar {

class InputFieldContainer;
class LoadingButton;
class PasswordField;
class SetKeyNameViewModel;

// The rename sheet: the key's name and the account password, "Rename" (or Return in the password
// field) to send, "Cancel" to close without sending. A wrong password shows "Invalid password" under
// the field; any other failure an error banner; success asks to close.
class SetKeyNameView : public QWidget {
    Q_OBJECT

public:
    // Takes `viewModel` as its child.
    explicit SetKeyNameView(SetKeyNameViewModel* viewModel, QWidget* parent = nullptr);

    SetKeyNameViewModel* viewModel() const { return m_viewModel; }
    QLineEdit* nameField() const { return m_name; }
    PasswordField* passwordField() const { return m_password; }
    InputFieldContainer* passwordContainer() const { return m_passwordContainer; }
    LoadingButton* renameButton() const { return m_rename; }
    QPushButton* cancelButton() const { return m_cancel; }

    void rename();

Q_SIGNALS:
    void dismissRequested();

private:
    QCoro::Task<> runRename();

    SetKeyNameViewModel* m_viewModel;
    QLineEdit* m_name;
    PasswordField* m_password;
    InputFieldContainer* m_passwordContainer;
    LoadingButton* m_rename;
    QPushButton* m_cancel;
};

} // namespace quillmar
