#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Account/ConfirmPasswordState.h"

namespace quillmar {

class NetworkingClient;
class User;
class UserStore;

// The state of the window that asks for an account's vault password on a browser extension's behalf:
// the typed password, the outcome of the last check and the line shown under the field.
class AuthenticateForBrowserExtensionViewModel : public QObject {
    Q_OBJECT

public:
    AuthenticateForBrowserExtensionViewModel(
        std::shared_ptr<UserStore> userStore, std::shared_ptr<NetworkingClient> client, QObject* parent = nullptr);

    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    const ConfirmPasswordState& state() const { return m_state; }
    const QString& errorMessage() const { return m_errorMessage; }
    // The error line shows for a wrong password, an unknown address and a service error alike.
    bool showsError() const;

    // Checks the typed password with the web service; a right one unlocks the account (which posts
    // "userIsAuthenticated") and saves the accounts. False for every other outcome, and at once,
    // without a check, while a check is still running.
    QCoro::Task<bool> authenticate(std::shared_ptr<User> user);
    // Forgets the typed password and the last outcome, as a window that closes does.
    void reset();

Q_SIGNALS:
    void passwordChanged();
    void stateChanged();

private:
    void setState(ConfirmPasswordState state, QString errorMessage);

    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<NetworkingClient> m_client;
    QString m_password;
    ConfirmPasswordState m_state;
    QString m_errorMessage;
};

} // namespace quillmar
