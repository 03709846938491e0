#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Account/LoginError.h"

namespace quillmar {

class AuthenticationWebProtocol;
class OnboardingNavigationViewModel;

// The registration form's model: checks the name and the two passwords, then creates the account
// and goes on to the e-mail confirmation with the password just typed.
class RegisterUserViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY confirmPasswordChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(QString confirmPasswordError READ confirmPasswordError NOTIFY errorsChanged)

public:
    static constexpr int MinimumPasswordLength = 8;

    RegisterUserViewModel(
        QString email, std::shared_ptr<AuthenticationWebProtocol> authentication, QObject* parent = nullptr);
    ~RegisterUserViewModel() override;

    const QString& email() const { return m_email; }
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    const QString& confirmPassword() const { return m_confirmPassword; }
    void setConfirmPassword(const QString& confirmPassword);
    const QString& nameError() const { return m_nameError; }
    const QString& passwordError() const { return m_passwordError; }
    const QString& confirmPasswordError() const { return m_confirmPasswordError; }
    bool isBusy() const { return m_busy; }

    // Sets at most one error text, for the first rule that fails; trims the name.
    bool validate();
    // The service's refusal is returned; every other failure is thrown.
    QCoro::Task<std::optional<LoginError>> registerUser();
    // "Register": ignored while a registration runs. Never throws; refusals and failures become
    // banners, and the form keeps its contents.
    QCoro::Task<> submit(OnboardingNavigationViewModel& navigation);

Q_SIGNALS:
    void nameChanged();
    void passwordChanged();
    void confirmPasswordChanged();
    void errorsChanged();
    void busyChanged();

private:
    void setBusy(bool busy);

    QString m_email;
    std::shared_ptr<AuthenticationWebProtocol> m_authentication;
    QString m_name;
    QString m_password;
    QString m_confirmPassword;
    QString m_nameError;
    QString m_passwordError;
    QString m_confirmPasswordError;
    bool m_busy = false;
};

} // namespace quillmar
