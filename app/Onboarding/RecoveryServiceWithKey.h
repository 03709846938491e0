#pragma once

#include "app/Onboarding/RecoveryServiceProtocol.h"
#include "core/Account/LoginResponse.h"
#include "core/Crypto/PEM.h"

namespace quillmar {

class Key;
class RecoveryWebClient;
class VaultKeyService;

// Finishing the pairing of a key whose own key data could not open the vault key.
class RecoveryServiceWithKey : public RecoveryServiceProtocol {
public:
    RecoveryServiceWithKey(LoginResponse login, PEM::PublicKey publicKey, std::shared_ptr<User> user,
        std::shared_ptr<Key> key, bool isFirstTime, std::shared_ptr<RecoveryWebClient> recoveryWeb,
        std::shared_ptr<VaultKeyService> vaultKeyService);

    // Names the key as it is called now.
    QString prompt() const override;
    // The pairing's own user, once the key is paired with the code.
    QCoro::Task<std::shared_ptr<User>> confirm(RecoveryKey recoveryKey) override;

private:
    LoginResponse m_login;
    PEM::PublicKey m_publicKey;
    std::shared_ptr<User> m_user;
    std::shared_ptr<Key> m_key;
    bool m_isFirstTime;
    std::shared_ptr<RecoveryWebClient> m_recoveryWeb;
    std::shared_ptr<VaultKeyService> m_vaultKeyService;
};

} // namespace quillmar
