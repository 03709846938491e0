#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Account/LoginResponse.h"
#include "core/VaultSessions/DecryptedVaultKey.h"

namespace quillmar {

class RecoveryWebClient;

// The recovery code asked for by a key's first pairing: it only opens the vault key with the code
// and hands it to the pairing screen, which finishes the pairing itself.
class EnterRecoveryCodeForFirstTimePairViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        QString recoveryCodeString READ recoveryCodeString WRITE setRecoveryCodeString NOTIFY recoveryCodeStringChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

public:
    enum class State { initial, loading, invalidCode, loaded };
    Q_ENUM(State)

    using Callback = std::function<void(const DecryptedVaultKey&)>;

    EnterRecoveryCodeForFirstTimePairViewModel(
        LoginResponse login, std::shared_ptr<RecoveryWebClient> recoveryWeb, QObject* parent = nullptr);
    ~EnterRecoveryCodeForFirstTimePairViewModel() override;

    const LoginResponse& login() const { return m_login; }
    const QString& recoveryCodeString() const { return m_recoveryCodeString; }
    void setRecoveryCodeString(const QString& code);
    State state() const { return m_state; }

    // Starts the work and returns at once. An unreadable code sends nothing. Ignored while a code is
    // being checked, so Return pressed twice cannot hand the vault key over twice. `callback` is
    // called only with an opened vault key.
    void confirm(Callback callback);
    // The same work, for a caller that awaits it. Never throws.
    QCoro::Task<> confirmAndWait(Callback callback);

Q_SIGNALS:
    void recoveryCodeStringChanged();
    void stateChanged();

private:
    void setState(State state);

    LoginResponse m_login;
    std::shared_ptr<RecoveryWebClient> m_recoveryWeb;
    QString m_recoveryCodeString;
    State m_state = State::initial;
};

} // namespace quillmar
