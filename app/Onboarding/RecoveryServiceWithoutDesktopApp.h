#pragma once

#include "app/Onboarding/RecoveryServiceProtocol.h"
#include "core/Account/LoginResponse.h"
#include "core/Crypto/PEM.h"

namespace quillmar {

class RecoveryWebClient;
class VaultKeyService;

// Signing in on a computer that holds nothing that opens the vault key: the code makes this
// computer a new key of the account.
class RecoveryServiceWithoutDesktopApp : public RecoveryServiceProtocol {
public:
    RecoveryServiceWithoutDesktopApp(LoginResponse login, PEM::PublicKey publicKey,
        std::shared_ptr<RecoveryWebClient> recoveryWeb, std::shared_ptr<VaultKeyService> vaultKeyService);

    QString prompt() const override;
    QCoro::Task<std::shared_ptr<User>> confirm(RecoveryKey recoveryKey) override;

private:
    LoginResponse m_login;
    PEM::PublicKey m_publicKey;
    std::shared_ptr<RecoveryWebClient> m_recoveryWeb;
    std::shared_ptr<VaultKeyService> m_vaultKeyService;
};

} // namespace quillmar
