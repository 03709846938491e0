#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

namespace quillmar {

class AppTracking;
class AuthenticationWebProtocol;
class ContinuousInputFieldContainer;
class LoginViewModel;
class OnboardingNavigationViewModel;
class QMTextField;

namespace platform {
class UrlOpener;
}

// The e-mail screen: the first account ("Login", with the logo and "Privacy Policy") or a further one
// ("Add Account"). Continue and Return probe the address; the model moves the flow on.
class LoginView : public QWidget {
    Q_OBJECT

public:
    enum class Context { newAccount, addAccount };

    LoginView(Context context, OnboardingNavigationViewModel& navigation,
        std::shared_ptr<AuthenticationWebProtocol> authentication, std::shared_ptr<AppTracking> tracker,
        std::shared_ptr<platform::UrlOpener> urlOpener, QWidget* parent = nullptr);
    ~LoginView() override;

    Context context() const { return m_context; }
    LoginViewModel* viewModel() const { return m_viewModel; }
    QMTextField* emailField() const { return m_email; }
    ContinuousInputFieldContainer* field() const { return m_field; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void continueAction();

    Context m_context;
    QPointer<OnboardingNavigationViewModel> m_navigation;
    std::shared_ptr<AppTracking> m_tracker;
    LoginViewModel* m_viewModel;
    QMTextField* m_email;
    ContinuousInputFieldContainer* m_field;
};

} // namespace quillmar
