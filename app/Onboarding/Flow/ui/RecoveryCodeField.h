#pragma once

#include <functional>

#include <QWidget>

class QLineEdit;

namespace quillmar {

class InputFieldContainer;
class LoadingButton;

// The recovery-code entry shared by the sign-in and the first pairing: the field ("Invalid code"
// under it on demand) over "Confirm", which is enabled only while the text reads as a code. Return
// submits whatever was typed.
class RecoveryCodeField : public QWidget {
    Q_OBJECT

public:
    explicit RecoveryCodeField(std::function<void()> action, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    LoadingButton* confirmButton() const { return m_confirm; }
    void setLoading(bool loading);
    void setShowError(bool show);
    bool showsError() const;

Q_SIGNALS:
    void recoveryCodeEdited(const QString& code);

private:
    void refreshButton();

    std::function<void()> m_action;
    QLineEdit* m_edit;
    InputFieldContainer* m_container;
    LoadingButton* m_confirm;
};

} // namespace quillmar
