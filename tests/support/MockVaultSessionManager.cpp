#include "tests/support/MockVaultSessionManager.h"

#include "core/Account/User.h"

namespace quillmar {

MockVaultSessionManager::MockVaultSessionManager(const std::shared_ptr<User>& user)
    : VaultSessionManager(user, NoServices {})
{
}

void MockVaultSessionManager::throwIfScripted()
{
    if (std::exception_ptr failure = std::exchange(m_failure, nullptr)) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<VaultSessionManager::Objects> MockVaultSessionManager::getAllVaultObjects()
{
    ++getAllVaultObjectsCalls;
    throwIfScripted();
    Objects copy = objects;
    co_return copy;
}

QCoro::Task<> MockVaultSessionManager::makeRequest(Operation operation)
{
    ++makeRequestCalls;
    throwIfScripted();
    auto running = operation(scriptedSessionId);
    co_await running;
}

QCoro::Task<bool> MockVaultSessionManager::getTwoFactorStatus()
{
    throwIfScripted();
    co_return twoFactorStatus;
}

QCoro::Task<> MockVaultSessionManager::confirmPin(QString pin)
{
    confirmedPins << pin;
    throwIfScripted();
    co_return;
}

QCoro::Task<> MockVaultSessionManager::setTwoFactorPIN(QString, QString newPin)
{
    newPins << newPin;
    throwIfScripted();
    co_return;
}

} // namespace quillmar
