#include "core/VaultSessions/VaultPollingSession.h"

#include "core/Vault/VaultState.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

VaultPollingSession::VaultPollingSession(std::shared_ptr<VaultSessionManager> manager)
    : m_manager(std::move(manager))
{
}

QCoro::Task<std::optional<VaultSessionId>> VaultPollingSession::sessionId()
{
    const auto manager = m_manager;
    auto reading = manager->readSessionId();
    const std::optional<VaultSessionId> sessionId = co_await reading;
    co_return sessionId;
}

QCoro::Task<> VaultPollingSession::resetSession()
{
    const auto manager = m_manager;
    auto renewing = manager->resetSession();
    co_await renewing;
}

QCoro::Task<> VaultPollingSession::reloadAllVaultObject()
{
    const auto manager = m_manager;
    auto reloading = manager->reloadForCurrentSession();
    co_await reloading;
}

QCoro::Task<> VaultPollingSession::updateVaultState(VaultState state)
{
    const auto manager = m_manager;
    auto updating = manager->updateVaultState(std::move(state));
    co_await updating;
}

bool VaultPollingSession::holdsChangesForNextState() const
{
    return m_manager->holdsReleasedChanges();
}

QCoro::Task<bool> VaultPollingSession::getTwoFactorStatus()
{
    const auto manager = m_manager;
    auto checking = manager->getTwoFactorStatus();
    const bool pinSet = co_await checking;
    co_return pinSet;
}

} // namespace quillmar
