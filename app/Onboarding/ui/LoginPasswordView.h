#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "app/Onboarding/LoginPasswordViewModel.h"

class QLabel;

namespace quillmar {

class AppTracking;
class ContinuousInputFieldContainer;
class OnboardingNavigationViewModel;
class PasswordField;

// The password screen for an address known to the service: signing in ("Login"), or adding a key or
// a lock to the account ("Add Key", "Add Lock"). A wrong password shows in red under the field.
class LoginPasswordView : public QWidget {
    Q_OBJECT

public:
    LoginPasswordView(const QString& email, LoginPasswordViewModel::Kind kind,
        OnboardingNavigationViewModel& navigation, std::shared_ptr<AuthenticationWebProtocol> authentication,
        std::shared_ptr<AppTracking> tracker, QWidget* parent = nullptr);
    ~LoginPasswordView() override;

    LoginPasswordViewModel* viewModel() const { return m_viewModel; }
    PasswordField* passwordField() const { return m_password; }
    ContinuousInputFieldContainer* field() const { return m_field; }
    // Shown only after a wrong password; its room is kept either way.
    QLabel* invalidPasswordLabel() const { return m_invalid; }

    static QString title(LoginPasswordViewModel::Kind kind);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loginAction();
    void refresh();

    QPointer<OnboardingNavigationViewModel> m_navigation;
    std::shared_ptr<AppTracking> m_tracker;
    LoginPasswordViewModel* m_viewModel;
    PasswordField* m_password;
    ContinuousInputFieldContainer* m_field;
    QLabel* m_invalid;
};

} // namespace quillmar
