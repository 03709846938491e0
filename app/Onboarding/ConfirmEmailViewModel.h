#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quillmar {

class AuthenticationWebProtocol;
class Clock;
class OnboardingNavigationViewModel;
class Timer;

// The confirmation screen's model: signs in every 5 seconds with the address and the password of
// the step before until the address is confirmed, then goes on to the key-type choice (whatever the
// onboarding type). It can ask the service to mail the link again.
class ConfirmEmailViewModel : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds CheckInterval { 5 };

    ConfirmEmailViewModel(QString email, QString password, std::shared_ptr<AuthenticationWebProtocol> authentication,
        std::shared_ptr<Clock> clock, OnboardingNavigationViewModel& navigation, QObject* parent = nullptr);
    // Drops the password with the screen.
    ~ConfirmEmailViewModel() override;

    const QString& email() const { return m_email; }
    bool isChecking() const { return m_checking; }
    bool isConfirmed() const { return m_confirmed; }

    // Starts the checks; the first one runs one interval from now.
    void start();
    // One check; skipped while another runs or after the confirmation. Failures are silent.
    QCoro::Task<> checkConfirmation();
    // "Resend Confirmation Email": ignored while a resend runs; the outcome is a banner.
    QCoro::Task<> resendConfirmationEmail();

Q_SIGNALS:
    void confirmed();

private:
    QString m_email;
    QString m_password;
    std::shared_ptr<AuthenticationWebProtocol> m_authentication;
    std::shared_ptr<Clock> m_clock;
    QPointer<OnboardingNavigationViewModel> m_navigation;
    Timer* m_timer = nullptr;
    bool m_checking = false;
    bool m_resending = false;
    bool m_confirmed = false;
};

} // namespace quillmar
