#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "app/Onboarding/Flow/KeylessSetupResult.h"
#include "core/Account/LoginResponse.h"
#include "core/KeyDevices/CachedKeyData.h"

namespace quillmar {

class CachedKeyStore;
class UserStore;
class VaultKeyService;
class VaultWebProtocol;

// The model behind the key-type choice's "Use App without Quillmar Go or Fob": brings a freshly
// signed-in login into the application on this computer without pairing a device. It keeps nothing
// between calls, so a failed attempt can simply be repeated.
class ChooseFobOrQuillmarGoViewModel : public QObject {
    Q_OBJECT

public:
    using Result = KeylessSetupResult;

    ChooseFobOrQuillmarGoViewModel(LoginResponse login, std::shared_ptr<VaultWebProtocol> vaultWeb,
        std::shared_ptr<UserStore> userStore, std::shared_ptr<CachedKeyStore> cachedKeys,
        std::shared_ptr<VaultKeyService> vaultKeyService, QObject* parent = nullptr);
    ~ChooseFobOrQuillmarGoViewModel() override;

    // The entry point. The service's refusal of the login becomes `notLoggedIn`; every other failure
    // is thrown for the screen's banner.
    QCoro::Task<Result> useAppWithoutKey();
    // With this login's cached key data: joins the vault as one more key, or asks for the recovery
    // code when the cached key does not open the vault key.
    QCoro::Task<Result> signInWithCachedKeyData(CachedKeyData cachedKeyData);
    // The account's public key means a vault exists; none (-62) means it is created here and now.
    QCoro::Task<Result> fetchVaultPublicKey();

    // The key-type page's keyless set-up over these services: a new model for each login.
    static std::function<QCoro::Task<Result>(const LoginResponse&)> keylessSetUp(
        std::shared_ptr<VaultWebProtocol> vaultWeb, std::shared_ptr<UserStore> userStore,
        std::shared_ptr<CachedKeyStore> cachedKeys, std::shared_ptr<VaultKeyService> vaultKeys);

private:
    LoginResponse m_login;
    std::shared_ptr<VaultWebProtocol> m_vaultWeb;
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<CachedKeyStore> m_cachedKeys;
    std::shared_ptr<VaultKeyService> m_vaultKeyService;
};

} // namespace quillmar
