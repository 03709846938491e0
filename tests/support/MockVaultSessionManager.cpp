#include "tests/support/MockVaultSessionManager.h"

namespace quillmar {

void MockVaultSessionManager::throwIfScripted()
{
    if (std::exception_ptr failure = std::exchange(m_failure, nullptr)) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<QList<std::shared_ptr<VaultObject>>> MockVaultSessionManager::getAllVaultObjects()
{
    ++getAllVaultObjectsCalls;
    throwIfScripted();
    co_return {};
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
