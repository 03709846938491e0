#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Account/ConfirmPasswordState.h"

namespace quillmar {

class NetworkingClient;

// Behind the account-password screen: the typed password and the state of the last check, which the
// web service makes by logging in with the account's address.
class ConfirmPasswordViewModel : public QObject {
    Q_OBJECT

public:
    ConfirmPasswordViewModel(QString email, std::shared_ptr<NetworkingClient> client, QObject* parent = nullptr);

    const QString& email() const { return m_email; }
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    const ConfirmPasswordState& state() const { return m_state; }
    // True exactly while a check runs.
    bool isLoading() const { return m_state.isLoading(); }

    // Checks the typed password; the answer is also the new state. Never throws.
    QCoro::Task<ConfirmPasswordState> confirm();

Q_SIGNALS:
    void passwordChanged(const QString& password);
    void stateChanged();

private:
    void setState(ConfirmPasswordState state);

    QString m_email;
    std::shared_ptr<NetworkingClient> m_client;
    QString m_password;
    ConfirmPasswordState m_state;
};

} // namespace quillmar
