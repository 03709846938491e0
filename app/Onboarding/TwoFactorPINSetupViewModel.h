#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quillmar {

class AuthenticationWebProtocol;
class User;

// Sets an account's first two-factor PIN or changes it. The PIN is checked and kept by the web
// service: the password is proven by a login, the current PIN through the vault session, and the new
// one is sent with the password through the session.
class TwoFactorPINSetupViewModel : public QObject {
    Q_OBJECT

public:
    // `isEnabled`: the account has a PIN already, so the current one is asked for.
    TwoFactorPINSetupViewModel(std::shared_ptr<User> user, bool isEnabled,
        std::shared_ptr<AuthenticationWebProtocol> authentication, QObject* parent = nullptr);

    const std::shared_ptr<User>& user() const { return m_user; }
    bool isEnabled() const { return m_isEnabled; }

    QString password;
    QString currentPin;
    QString newPin;
    QString confirmPin;

    bool invalidPassword() const { return m_invalidPassword; }
    bool invalidPIN() const { return m_invalidPIN; }
    const QString& invalidPINMessage() const { return m_invalidPINMessage; }
    bool isLoading() const { return m_isLoading; }

    // True once the new PIN is stored. False for a mismatched or malformed new PIN (before any
    // request), a wrong current PIN and a wrong password, each shown by the flags. Every other failure
    // is thrown for the screen to show.
    QCoro::Task<bool> setPIN();

Q_SIGNALS:
    void changed();

private:
    void fail(bool pin, bool passwordWrong, const QString& message = {});
    void setLoading(bool loading);

    std::shared_ptr<User> m_user;
    bool m_isEnabled;
    std::shared_ptr<AuthenticationWebProtocol> m_authentication;
    bool m_invalidPassword = false;
    bool m_invalidPIN = false;
    QString m_invalidPINMessage;
    bool m_isLoading = false;
};

} // namespace quillmar
