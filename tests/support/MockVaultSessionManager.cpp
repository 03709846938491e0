#include "tests/support/MockVaultSessionManager.h"

#include "core/Networking/APIError.h"

namespace quillmar {

MockVaultSessionManager::MockVaultSessionManager(const std::shared_ptr<User>& user)
    : VaultSessionManager(user, NoServices {})
{
}

QCoro::Task<std::optional<VaultSessionId>> MockVaultSessionManager::readSessionId()
{
    co_return std::nullopt;
}

QCoro::Task<VaultSessionManager::Objects> MockVaultSessionManager::getAllVaultObjects()
{
    co_return Objects();
}

QCoro::Task<> MockVaultSessionManager::makeRequest(Operation)
{
    throw APIError(APIErrorCode::invalidRequest);
    co_return;
}

} // namespace quillmar
