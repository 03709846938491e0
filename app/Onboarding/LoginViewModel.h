#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "core/DesignKit/ContinuousInputButtonState.h"

namespace quillmar {

class AppTracking;
class AuthenticationWebProtocol;

namespace platform {
class UrlOpener;
}

// The e-mail screen's model: tells an existing account from an address without one by signing in
// with the address and an empty password, then moves the flow on (the password screen, or the web
// registration page for a new address).
class LoginViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(quillmar::ContinuousInputButtonState buttonState READ buttonState NOTIFY buttonStateChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY emailErrorChanged)

public:
    LoginViewModel(std::shared_ptr<AuthenticationWebProtocol> authentication, std::shared_ptr<AppTracking> tracker,
        std::shared_ptr<platform::UrlOpener> urlOpener, QObject* parent = nullptr);
    ~LoginViewModel() override;

    const QString& email() const { return m_email; }
    // Runs `checkEmail()` on every change, and clears the field's error.
    void setEmail(const QString& email);
    ContinuousInputButtonState buttonState() const { return m_buttonState; }
    // Why the address was not sent: it is empty, or holds control characters. Empty otherwise.
    const QString& emailError() const { return m_emailError; }

    // Enabled for a well-formed address, disabled otherwise (Return still probes).
    void checkEmail();

    // The address trimmed at both ends, as the probe and every link use it.
    QString trimmedEmail() const { return m_email.trimmed(); }

    // The destination to push for an existing account; throws for every other answer.
    QCoro::Task<OnboardingNavigationViewModel::Destination> probeAccount();

    // The continue button and Return: ignored while a probe runs. An address that cannot be one
    // (empty, or with control characters) is not sent: the field shows why. Never throws; failures
    // become banners, and the control is enabled again after every outcome.
    QCoro::Task<> continueSignIn(OnboardingNavigationViewModel& navigation);

Q_SIGNALS:
    void emailChanged();
    void buttonStateChanged();
    void emailErrorChanged();
    // The field should take the focus again (after a failure).
    void focusRequested();

private:
    void setButtonState(ContinuousInputButtonState state);
    void setEmailError(const QString& error);

    std::shared_ptr<AuthenticationWebProtocol> m_authentication;
    std::shared_ptr<AppTracking> m_tracker;
    std::shared_ptr<platform::UrlOpener> m_urlOpener;
    QString m_email;
    ContinuousInputButtonState m_buttonState = ContinuousInputButtonState::disabled;
    QString m_emailError;
};

} // namespace quillmar
