#include "core/Account/UserAuthentication.h"

#include <QPointer>

#include "base/QMLogger.h"
#include "core/Account/BiometricAuth.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/SettingsKeys.h"
#include "platform/Biometrics/BiometricError.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

UserAuthentication::UserAuthentication(Environment environment, Keys keys, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_keys(std::move(keys))
{
    m_passwordConfirmedAt = clock().now();
}

Clock& UserAuthentication::clock() const
{
    return m_environment.clock ? *m_environment.clock : Clock::system();
}

UserAuthentication::~UserAuthentication() = default;

bool UserAuthentication::isAuthenticated(AuthenticationState state)
{
    switch (state) {
    case AuthenticationState::authenticatedByPassword:
    case AuthenticationState::authenticatedByBiometric:
    case AuthenticationState::authenticatedByKey:
        return true;
    case AuthenticationState::requireBiometricOrFob:
    case AuthenticationState::requireFob:
    case AuthenticationState::requirePassword:
        break;
    }
    return false;
}

void UserAuthentication::setAuthenticationState(AuthenticationState state)
{
    if (state == m_state) {
        return;
    }
    m_state = state;
    Q_EMIT authenticationStateChanged(state);
    if (isAuthenticated(state)) {
        Q_EMIT userIsAuthenticated();
    } else {
        Q_EMIT userIsLocked();
    }
}

bool UserAuthentication::useBiometric() const
{
    return m_environment.settings ? m_environment.settings->value(SettingsKeys::useBiometric)
                                  : SettingsKeys::useBiometric.defaultValue;
}

AppSettings::RequirePasswordInterval UserAuthentication::requirePasswordInterval() const
{
    return m_environment.settings ? m_environment.settings->value(SettingsKeys::requirePasswordInterval)
                                  : SettingsKeys::requirePasswordInterval.defaultValue;
}

bool UserAuthentication::requirePasswordAuthentication() const
{
    const AppSettings::RequirePasswordInterval interval = requirePasswordInterval();
    // `never` is 2^63 seconds: added to a date it would overflow any integer clock. It never runs out.
    if (interval == AppSettings::RequirePasswordInterval::never) {
        return false;
    }
    const qint64 intervalMs = qint64(AppSettings::timeInterval(interval)) * 1000;
    return clock().now().toMSecsSinceEpoch() > m_passwordConfirmedAt.toMSecsSinceEpoch() + intervalMs;
}

bool UserAuthentication::canUseBiometric() const
{
    return useBiometric() && !requirePasswordAuthentication();
}

UserAuthentication::RequirePasswordReason UserAuthentication::reasonForRequirePassword() const
{
    if (useBiometric()) {
        if (!requirePasswordAuthentication()) {
            return BiometricFailed {};
        }
        return BySettings { requirePasswordInterval() };
    }
    if (m_keys.hasUnfrozenKey()) {
        return FobOutOfRange {};
    }
    return Always {};
}

UserAuthentication::AuthenticationState UserAuthentication::lockedState() const
{
    if (useBiometric()) {
        return requirePasswordAuthentication() ? AuthenticationState::requirePassword
                                               : AuthenticationState::requireBiometricOrFob;
    }
    return stateAfterFailedPrompt();
}

UserAuthentication::AuthenticationState UserAuthentication::stateAfterFailedPrompt() const
{
    return m_keys.hasUnfrozenKey() ? AuthenticationState::requireFob : AuthenticationState::requirePassword;
}

void UserAuthentication::passwordConfirmed()
{
    // The date moves together with the state, so that whoever hears of the unlock already finds the
    // interval counted from now.
    m_passwordConfirmedAt = clock().now();
    setAuthenticationState(AuthenticationState::authenticatedByPassword);
}

void UserAuthentication::invalidateAuthenticationState()
{
    setAuthenticationState(lockedState());
}

void UserAuthentication::refreshAuthenticationState()
{
    if (authenticated()) {
        return;
    }
    setAuthenticationState(
        m_keys.anyUnfrozenKeyAuthenticated() ? AuthenticationState::authenticatedByKey : lockedState());
}

QCoro::Task<bool> UserAuthentication::authenticate(std::shared_ptr<BiometricAuthProtocol> biometric)
{
    refreshAuthenticationState();
    switch (m_state) {
    case AuthenticationState::authenticatedByPassword:
    case AuthenticationState::authenticatedByBiometric:
    case AuthenticationState::authenticatedByKey:
        biometric->invalidate();
        co_return true;
    case AuthenticationState::requireFob:
    case AuthenticationState::requirePassword:
        co_return false;
    case AuthenticationState::requireBiometricOrFob:
        break;
    }
    if (m_keys.anyUnfrozenKeyAuthenticated()) {
        setAuthenticationState(AuthenticationState::authenticatedByKey);
        co_return true;
    }

    const QPointer<UserAuthentication> self(this);
    const QString label = biometric->biometryTypeLabel();
    bool passed = false;
    std::optional<platform::BiometricErrorCode> biometricFailure;
    QString failureText;
    try {
        auto prompting = biometric->authenticate(
            QStringLiteral("Unlock Quillmar with ") + label, QStringLiteral("Use Quillmar Vault Password"));
        passed = co_await std::move(prompting);
    } catch (const platform::BiometricError& error) {
        biometricFailure = error.code();
        failureText = QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        biometricFailure = platform::BiometricErrorCode::authenticationFailed;
        failureText = QString::fromUtf8(error.what());
    }
    if (!self) {
        co_return false;
    }
    if (biometricFailure == platform::BiometricErrorCode::appCancel) {
        // Ended by a later request that found the account unlocked, or by lock handling: the state is
        // left as it is now, and so is the answer.
        co_return authenticated();
    }
    if (biometricFailure) {
        QMLogger::generic().error(u"Authentication with %s failed: %@", { label, failureText });
        setAuthenticationState(stateAfterFailedPrompt());
        co_return false;
    }
    if (!passed) {
        setAuthenticationState(stateAfterFailedPrompt());
        co_return false;
    }
    setAuthenticationState(AuthenticationState::authenticatedByBiometric);
    if (m_environment.everyAccount) {
        for (UserAuthentication* account : m_environment.everyAccount()) {
            account->setAuthenticationState(AuthenticationState::authenticatedByBiometric);
        }
    }
    co_return true;
}

} // namespace quillmar
