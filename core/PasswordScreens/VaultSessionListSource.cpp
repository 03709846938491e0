#include "core/PasswordScreens/VaultSessionListSource.h"

#include <stdexcept>

#include "core/Account/User.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

VaultSessionListSource::VaultSessionListSource(std::shared_ptr<VaultSessionManager> manager)
    : m_manager(std::move(manager))
{
}

std::shared_ptr<PasswordListSource> VaultSessionListSource::of(User& user)
{
    auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user.sessionManager());
    if (!manager) {
        throw std::logic_error("the user's session manager is no vault session manager");
    }
    return std::make_shared<VaultSessionListSource>(std::move(manager));
}

std::shared_ptr<VaultObjectStore> VaultSessionListSource::vaultObjectStore()
{
    return m_manager->vaultObjectStore();
}

QCoro::Task<PasswordListSource::Objects> VaultSessionListSource::getAllVaultObjects()
{
    // The manager is held across the wait, so the load ends even if the list goes first.
    const auto manager = m_manager;
    auto task = manager->getAllVaultObjects();
    co_return co_await task;
}

QCoro::Task<PasswordListSource::Objects> VaultSessionListSource::reloadAllVaultObject()
{
    const auto manager = m_manager;
    auto task = manager->reloadAllVaultObject();
    co_return co_await task;
}

} // namespace quillmar
