#pragma once

#include <functional>
#include <memory>
#include <variant>

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include "base/EnumTable.h"
#include "core/Foundation/AppSettings.h"

namespace quillmar {

namespace platform {
class SettingsStore;
} // namespace platform

class BiometricAuthProtocol;
class Clock;

// Whether one account's vault may be used now and, when not, what unlocks it; when the account
// password must be entered again. Part of a `User`, which supplies its keys; every state change is
// announced once, on the main thread, where the object lives.
class UserAuthentication : public QObject {
    Q_OBJECT

public:
    enum class AuthenticationState {
        authenticatedByPassword,
        authenticatedByBiometric,
        authenticatedByKey,
        requireBiometricOrFob,
        requireFob,
        requirePassword,
    };
    Q_ENUM(AuthenticationState)

    // Why the password is asked for.
    struct BySettings {
        AppSettings::RequirePasswordInterval interval;
        friend bool operator==(const BySettings&, const BySettings&) = default;
    };
    struct FobOutOfRange {
        friend bool operator==(const FobOutOfRange&, const FobOutOfRange&) = default;
    };
    struct BiometricFailed {
        friend bool operator==(const BiometricFailed&, const BiometricFailed&) = default;
    };
    struct Always {
        friend bool operator==(const Always&, const Always&) = default;
    };
    using RequirePasswordReason = std::variant<BySettings, FobOutOfRange, BiometricFailed, Always>;

    // What the rules read of the account's keys (only keys that are not frozen count).
    struct Keys {
        std::function<bool()> hasUnfrozenKey;
        std::function<bool()> anyUnfrozenKeyAuthenticated;
    };

    // Shared by every account: the settings suite holding `useBiometric` and
    // `requirePasswordInterval` (the settings' defaults without one), the clock (the system clock
    // without one), and every account of the store, which one passed biometric check unlocks.
    struct Environment {
        std::shared_ptr<platform::SettingsStore> settings;
        Clock* clock = nullptr;
        std::function<QList<UserAuthentication*>()> everyAccount;
    };

    UserAuthentication(Environment environment, Keys keys, QObject* parent = nullptr);
    ~UserAuthentication() override;

    // An account read from storage joins the store's environment once it is read.
    void setEnvironment(Environment environment) { m_environment = std::move(environment); }

    AuthenticationState authenticationState() const { return m_state; }
    bool authenticated() const { return isAuthenticated(m_state); }
    static bool isAuthenticated(AuthenticationState state);

    const QDateTime& passwordConfirmedAt() const { return m_passwordConfirmedAt; }
    void setPasswordConfirmedAt(const QDateTime& date) { m_passwordConfirmedAt = date; }

    // The interval in force has run out since the password was last confirmed; never with `never`.
    bool requirePasswordAuthentication() const;
    bool canUseBiometric() const;
    RequirePasswordReason reasonForRequirePassword() const;

    // The password was entered correctly: unlocked by it, counting the interval from now.
    void passwordConfirmed();
    // Locks the account into the state its settings and keys call for.
    void invalidateAuthenticationState();
    // Unlocks through an authenticated key or a biometric check where the state allows; true when
    // the account is unlocked afterwards. Never throws.
    QCoro::Task<bool> authenticate(std::shared_ptr<BiometricAuthProtocol> biometric);

    // Writes the state; a change is announced, a write of the same state is not.
    void setAuthenticationState(AuthenticationState state);

Q_SIGNALS:
    void authenticationStateChanged(quillmar::UserAuthentication::AuthenticationState state);
    // The state changed into an unlocked one, or into a locked one.
    void userIsAuthenticated();
    void userIsLocked();

private:
    Clock& clock() const;
    bool useBiometric() const;
    AppSettings::RequirePasswordInterval requirePasswordInterval() const;
    AuthenticationState lockedState() const;
    AuthenticationState stateAfterFailedPrompt() const;
    void refreshAuthenticationState();

    Environment m_environment;
    Keys m_keys;
    AuthenticationState m_state = AuthenticationState::requirePassword;
    QDateTime m_passwordConfirmedAt;
};

} // namespace quillmar
