#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace quillmar {

class AuthenticationWebProtocol;
class ErrorLabel;
class OnboardingNavigationViewModel;
class RegisterUserViewModel;

// "Register User": a name and a password twice for the address, checked here first; a refusal or a
// failure shows as a banner and the form keeps what was typed.
class RegisterUserView : public QWidget {
    Q_OBJECT

public:
    RegisterUserView(const QString& email, OnboardingNavigationViewModel& navigation,
        std::shared_ptr<AuthenticationWebProtocol> authentication, QWidget* parent = nullptr);
    ~RegisterUserView() override;

    RegisterUserViewModel* viewModel() const { return m_viewModel; }

private:
    void registerAction();
    void refreshErrors();

    QPointer<OnboardingNavigationViewModel> m_navigation;
    RegisterUserViewModel* m_viewModel;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_confirmPassword;
    ErrorLabel* m_nameError;
    ErrorLabel* m_passwordError;
    ErrorLabel* m_confirmPasswordError;
    QPushButton* m_register;
};

} // namespace quillmar
