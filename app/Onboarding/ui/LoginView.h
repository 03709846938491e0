#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QPushButton;

namespace quillmar {

class AppTracking;
class AuthenticationWebProtocol;
class ContinuousInputFieldContainer;
class ErrorLabel;
class LoginViewModel;
class OnboardingNavigationViewModel;
class QMTextField;

namespace platform {
class UrlOpener;
}

// The e-mail screen: the first account ("Login", with the logo and "Privacy Policy") or a further one
// ("Add Account"). Continue and Return probe the address; the model moves the flow on. Where the host
// gives a builder of the developer controls, a small "Debug Settings" button opens them in a sheet.
class LoginView : public QWidget {
    Q_OBJECT
    // The fade of the privacy link and the form: 0 on a first account's screen until it is shown.
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)

public:
    enum class Context { newAccount, addAccount };

    static constexpr int FadeInMilliseconds = 2000;

    LoginView(Context context, OnboardingNavigationViewModel& navigation,
        std::shared_ptr<AuthenticationWebProtocol> authentication, std::shared_ptr<AppTracking> tracker,
        std::shared_ptr<platform::UrlOpener> urlOpener, std::function<QWidget*()> makeDebugSettings = {},
        QWidget* parent = nullptr);
    ~LoginView() override;

    Context context() const { return m_context; }
    LoginViewModel* viewModel() const { return m_viewModel; }
    QMTextField* emailField() const { return m_email; }
    ContinuousInputFieldContainer* field() const { return m_field; }
    ErrorLabel* emailError() const { return m_emailError; }
    // None without a builder of the developer controls.
    QPushButton* debugSettingsButton() const { return m_debugSettings; }

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    // Runs each time the screen is shown, from wherever the fade stands to fully opaque.
    QPropertyAnimation* fadeIn() const { return m_fadeIn; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void continueAction();
    void showDebugSettings();

    Context m_context;
    QPointer<OnboardingNavigationViewModel> m_navigation;
    std::shared_ptr<AppTracking> m_tracker;
    LoginViewModel* m_viewModel;
    QMTextField* m_email;
    ContinuousInputFieldContainer* m_field;
    ErrorLabel* m_emailError;
    std::function<QWidget*()> m_makeDebugSettings;
    QPushButton* m_debugSettings = nullptr;
    qreal m_opacity;
    QList<QGraphicsOpacityEffect*> m_faded;
    QPropertyAnimation* m_fadeIn;
};

} // namespace quillmar
