#include "app/Onboarding/TwoFactorPINSetupViewModel.h"

#include "core/Account/AuthenticationWebProtocol.h"
#include "core/Account/LoginError.h"
#include "core/Account/TwoFactorError.h"
#include "core/Account/User.h"
#include "core/Account/VaultSessionManagerProtocol.h"

namespace quillmar {

namespace {

// A decimal integer as the service reads one: an optional sign, then digits only.
bool isDecimalInteger(const QString& text)
{
    const qsizetype start = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (start == text.size()) {
        return false;
    }
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

} // namespace

TwoFactorPINSetupViewModel::TwoFactorPINSetupViewModel(std::shared_ptr<User> user, bool isEnabled,
    std::shared_ptr<AuthenticationWebProtocol> authentication, QObject* parent)
    : QObject(parent)
    , m_user(std::move(user))
    , m_isEnabled(isEnabled)
    , m_authentication(std::move(authentication))
{
}

QCoro::Task<bool> TwoFactorPINSetupViewModel::setPIN()
{
    m_invalidPIN = false;
    m_invalidPassword = false;
    Q_EMIT changed();
    // The comparison comes first: a mismatch says so even when the new PIN is malformed too.
    if (newPin != confirmPin) {
        fail(true, false, tr("PIN does not match"));
        co_return false;
    }
    if (newPin.size() != 4 || !isDecimalInteger(newPin)) {
        fail(true, false, tr("Invalid PIN"));
        co_return false;
    }
    setLoading(true);
    // Copies: the fields may change while the requests run.
    const std::shared_ptr<User> user = m_user;
    const QString current = currentPin;
    const QString pin = newPin;
    const QString typedPassword = password;
    const std::shared_ptr<VaultSessionManagerProtocol> session = user->sessionManager();
    if (m_isEnabled) {
        try {
            auto confirming = session->confirmPin(current);
            co_await confirming;
        } catch (const TwoFactorError& error) {
            if (error.code() == TwoFactorErrorCode::invalidPin) {
                setLoading(false);
                fail(true, false, tr("Current PIN is not correct"));
                co_return false;
            }
            setLoading(false);
            throw;
        } catch (...) {
            setLoading(false);
            throw;
        }
    }
    try {
        auto login = m_authentication->performLogin(user->email(), typedPassword);
        co_await login;
        auto storing = session->setTwoFactorPIN(typedPassword, pin);
        co_await storing;
    } catch (const LoginError& error) {
        setLoading(false);
        if (error.code() == LoginErrorCode::invalidPassword) {
            fail(false, true);
            co_return false;
        }
        throw;
    } catch (...) {
        setLoading(false);
        throw;
    }
    setLoading(false);
    co_return true;
}

void TwoFactorPINSetupViewModel::fail(bool pin, bool passwordWrong, const QString& message)
{
    m_invalidPIN = pin;
    m_invalidPassword = passwordWrong;
    if (pin) {
        m_invalidPINMessage = message;
    }
    Q_EMIT changed();
}

void TwoFactorPINSetupViewModel::setLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT changed();
}

} // namespace quillmar
