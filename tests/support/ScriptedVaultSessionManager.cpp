#include "tests/support/ScriptedVaultSessionManager.h"

#include "core/Account/User.h"

namespace quillmar {

ScriptedVaultSessionManager::ScriptedVaultSessionManager(const std::shared_ptr<User>& user)
    : VaultSessionManager(user, NoServices {})
{
}

void ScriptedVaultSessionManager::throwIfScripted()
{
    if (std::exception_ptr failure = std::exchange(m_failure, nullptr)) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<VaultSessionManager::Objects> ScriptedVaultSessionManager::getAllVaultObjects()
{
    ++getAllVaultObjectsCalls;
    throwIfScripted();
    Objects copy = objects;
    co_return copy;
}

QCoro::Task<> ScriptedVaultSessionManager::makeRequest(Operation operation)
{
    ++makeRequestCalls;
    throwIfScripted();
    auto running = operation(scriptedSessionId);
    co_await running;
}

QCoro::Task<bool> ScriptedVaultSessionManager::getTwoFactorStatus()
{
    throwIfScripted();
    co_return twoFactorStatus;
}

QCoro::Task<> ScriptedVaultSessionManager::confirmPin(QString pin)
{
    confirmedPins << pin;
    throwIfScripted();
    co_return;
}

QCoro::Task<> ScriptedVaultSessionManager::setTwoFactorPIN(QString, QString newPin)
{
    newPins << newPin;
    throwIfScripted();
    co_return;
}

} // namespace quillmar
