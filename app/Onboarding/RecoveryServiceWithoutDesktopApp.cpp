#include "app/Onboarding/RecoveryServiceWithoutDesktopApp.h"

#include "core/VaultSessions/VaultKeyService.h"
#include "core/Account/RecoveryWebClient.h"
#include "core/Account/User.h"

namespace quillmar {

RecoveryServiceWithoutDesktopApp::RecoveryServiceWithoutDesktopApp(LoginResponse login, PEM::PublicKey publicKey,
    std::shared_ptr<RecoveryWebClient> recoveryWeb, std::shared_ptr<VaultKeyService> vaultKeyService)
    : m_login(std::move(login))
    , m_publicKey(std::move(publicKey))
    , m_recoveryWeb(std::move(recoveryWeb))
    , m_vaultKeyService(std::move(vaultKeyService))
{
}

QString RecoveryServiceWithoutDesktopApp::prompt() const
{
    return QStringLiteral("Enter the recover code for \"") + m_login.email + QStringLiteral("\" to continue.");
}

QCoro::Task<std::shared_ptr<User>> RecoveryServiceWithoutDesktopApp::confirm(RecoveryKey recoveryKey)
{
    const std::shared_ptr<RecoveryWebClient> recoveryWeb = m_recoveryWeb;
    const std::shared_ptr<VaultKeyService> vaultKeyService = m_vaultKeyService;
    const LoginResponse login = m_login;
    const PEM::PublicKey publicKey = m_publicKey;
    auto fetch = recoveryWeb->getRecoveryKey(login.loginId);
    GetVaultKeyResponse response = co_await fetch;
    auto recover = vaultKeyService->recoverComputerKey(recoveryKey, login, response, publicKey);
    std::shared_ptr<User> user = co_await recover;
    co_return user;
}

} // namespace quillmar
