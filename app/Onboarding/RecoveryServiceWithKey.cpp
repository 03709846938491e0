#include "app/Onboarding/RecoveryServiceWithKey.h"

#include "core/VaultSessions/VaultKeyService.h"
#include "core/Account/RecoveryWebClient.h"
#include "core/Account/User.h"
#include "core/KeyDevices/Key.h"

namespace quillmar {

RecoveryServiceWithKey::RecoveryServiceWithKey(LoginResponse login, PEM::PublicKey publicKey,
    std::shared_ptr<User> user, std::shared_ptr<Key> key, bool isFirstTime,
    std::shared_ptr<RecoveryWebClient> recoveryWeb, std::shared_ptr<VaultKeyService> vaultKeyService)
    : m_login(std::move(login))
    , m_publicKey(std::move(publicKey))
    , m_user(std::move(user))
    , m_key(std::move(key))
    , m_isFirstTime(isFirstTime)
    , m_recoveryWeb(std::move(recoveryWeb))
    , m_vaultKeyService(std::move(vaultKeyService))
{
}

QString RecoveryServiceWithKey::prompt() const
{
    return QStringLiteral("Failed to pair the key \"") + m_key->name()
        + QStringLiteral("\". Enter recovery code to continue.");
}

QCoro::Task<std::shared_ptr<User>> RecoveryServiceWithKey::confirm(RecoveryKey recoveryKey)
{
    const std::shared_ptr<RecoveryWebClient> recoveryWeb = m_recoveryWeb;
    const std::shared_ptr<VaultKeyService> vaultKeyService = m_vaultKeyService;
    const std::shared_ptr<Key> key = m_key;
    const std::shared_ptr<User> user = m_user;
    const LoginResponse login = m_login;
    const PEM::PublicKey publicKey = m_publicKey;
    auto fetch = recoveryWeb->getRecoveryKey(login.loginId);
    GetVaultKeyResponse response = co_await fetch;
    auto pairing = vaultKeyService->pairWithRecoveryKey(recoveryKey, key->serialNumber(), key->encryptionKey(), login,
        response, publicKey, key->name(), key->firmwareVersion());
    co_await pairing;
    co_return user;
}

} // namespace quillmar
