#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Account/BiometricAuth.h"
#include "core/Account/ConfirmPasswordState.h"
#include "core/DesignKit/ContinuousInputButtonState.h"
#include "core/Foundation/SleepMonitor.h"

namespace quillmar {

namespace platform {
class SettingsStore;
} // namespace platform

class Clock;
class NetworkingClient;
class Timer;
class User;
class UserStore;

// The password gate's state and operations: the typed password, the last confirmation by login, the
// biometric attempt, the texts that say why the password is asked for, and withdrawing every user's
// authentication when the computer sleeps or shows its lock screen. Its sleep and lock-screen
// registrations are its own and end with it. Lives on the main thread.
class PasswordProtectedViewModel : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        std::shared_ptr<UserStore> userStore;
        // Sends the login that checks the password.
        std::shared_ptr<NetworkingClient> networkClient;
        std::shared_ptr<SleepMonitor> sleepMonitor;
        // The application-group suite (`useBiometric`).
        std::shared_ptr<platform::SettingsStore> settings;
        // A new biometric service at every call (the container's "biometricAuth").
        std::function<std::shared_ptr<BiometricAuthProtocol>()> makeBiometricAuth;
        // A new context on the machine's reader, for the availability questions.
        BiometricAuth::ContextFactory makeBiometricContext;
        Clock* clock = nullptr;
    };

    // What the biometric button shows when it is offered.
    struct BiometricButton {
        QString title;
        QString symbol;
    };

    explicit PasswordProtectedViewModel(Dependencies dependencies, QObject* parent = nullptr);
    ~PasswordProtectedViewModel() override;

    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    const ConfirmPasswordState& state() const { return m_state; }
    bool showBiometricIcon() const { return m_showBiometricIcon; }
    void setShowBiometricIcon(bool show);
    // Held only while a biometric attempt runs.
    const std::shared_ptr<BiometricAuthProtocol>& biometricAuth() const { return m_biometricAuth; }

    ContinuousInputButtonState buttonState() const;

    QString headline(const User& user) const;
    QString reasonForRequirePassword(const User& user) const;
    // The button beside the field, when it is offered for `user` now.
    std::optional<BiometricButton> biometricButton(const User& user) const;

    // Withdraws every user's authentication, empties the field and forgets the last confirmation.
    void invalidateAuthentication();

    // Confirms the typed password by a login for the user's address. Never throws.
    QCoro::Task<> confirmPassword(std::shared_ptr<User> user);
    // Starts a biometric attempt (or a key check) and returns at once.
    void authenticate(std::shared_ptr<User> user);

    // The gate came into view: 0.2 s later, a manually locked user is offered the biometric button,
    // anyone else gets an attempt. Coming into view again restarts the wait.
    void gateAppeared(std::shared_ptr<User> user);
    // A key's presence changed: an authenticated key of `user` opens the gate, unless a lock by hand
    // still holds it.
    void keyRangeUpdated(std::shared_ptr<User> user, QObject* object);

Q_SIGNALS:
    void passwordChanged(const QString& password);
    void stateChanged();
    void showBiometricIconChanged(bool show);

protected:
    // Called after every successful confirmation or biometric attempt.
    virtual void didAuthenticate(User& user);

private:
    void setState(ConfirmPasswordState state);
    void passwordConfirmed(User& user);
    QCoro::Task<> runAttempt(std::shared_ptr<User> user);
    bool useBiometric() const;
    // Nothing when biometrics can be checked here; otherwise why not.
    std::optional<platform::BiometricError> biometricsUnavailable() const;
    QString biometryName() const;

    Dependencies m_dependencies;
    QString m_password;
    ConfirmPasswordState m_state;
    bool m_showBiometricIcon = false;
    std::shared_ptr<BiometricAuthProtocol> m_biometricAuth;
    QPointer<Timer> m_appearanceTimer;
    SleepMonitor::Registration m_sleepRegistration;
    SleepMonitor::Registration m_lockScreenRegistration;
};

} // namespace quillmar
