#pragma once

#include <memory>
#include <variant>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Account/ConfirmPasswordState.h"
#include "core/Account/LoginResponse.h"
#include "core/DesignKit/ContinuousInputButtonState.h"

namespace quillmar {

class AuthenticationWebProtocol;
class OnboardingNavigationViewModel;

// The password screen's model: signs in with the address of the e-mail step and the typed password
// and moves the flow on by the screen's kind.
class LoginPasswordViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(quillmar::ContinuousInputButtonState buttonState READ buttonState NOTIFY stateChanged)

public:
    enum class Kind { login, addLock, addKey };

    // One sign-in attempt's outcome.
    struct Success {
        LoginResponse login;
    };
    struct InvalidPassword { };
    struct ConfirmEmail { };
    using Result = std::variant<Success, InvalidPassword, ConfirmEmail>;

    LoginPasswordViewModel(
        QString email, Kind kind, std::shared_ptr<AuthenticationWebProtocol> authentication, QObject* parent = nullptr);
    ~LoginPasswordViewModel() override;

    const QString& email() const { return m_email; }
    Kind kind() const { return m_kind; }
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    const ConfirmPasswordState& state() const { return m_state; }
    // Loading during an attempt whatever the text; otherwise enabled once a password is typed.
    ContinuousInputButtonState buttonState() const;

    // Throws every answer but success, a wrong password and an unconfirmed address.
    QCoro::Task<Result> authenticate();
    // The continue button and Return: ignored while an attempt runs. Never throws; other failures
    // become the `error` state and a banner.
    QCoro::Task<> login(OnboardingNavigationViewModel& navigation);

Q_SIGNALS:
    void passwordChanged();
    void stateChanged();

private:
    void setState(ConfirmPasswordState state);

    QString m_email;
    Kind m_kind;
    std::shared_ptr<AuthenticationWebProtocol> m_authentication;
    QString m_password;
    ConfirmPasswordState m_state;
};

} // namespace quillmar
