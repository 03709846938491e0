#pragma once

#include <memory>
#include <optional>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "core/Account/LoginResponse.h"
#include "core/Crypto/PEM.h"
#include "core/KeyDevices/CachedKeyData.h"

namespace quillmar {

class CachedKeyStore;
class User;
class UserStore;
class VaultKeyService;
class VaultWebProtocol;

// The model behind the key-type choice's "Use App without Quillmar Go or Fob": brings a freshly
// signed-in login into the application on this computer without pairing a device. It keeps nothing
// between calls, so a failed attempt can simply be repeated.
class ChooseFobOrQuillmarGoViewModel : public QObject {
    Q_OBJECT

public:
    // Where the screen goes next.
    class Result {
    public:
        enum class Kind {
            // The vault is open on this computer for `user()`.
            signedIn,
            // The account has a vault and nothing here opens it: ask for the recovery code.
            needRecoveryCode,
            // A user with the login's e-mail address is signed in here already.
            alreadySignedIn,
            // The service no longer accepts the login.
            notLoggedIn,
        };

        static Result signedIn(std::shared_ptr<User> user) { return Result(Kind::signedIn, std::move(user), {}); }
        static Result needRecoveryCode(PEM::PublicKey publicKey)
        {
            return Result(Kind::needRecoveryCode, nullptr, std::move(publicKey));
        }
        static Result alreadySignedIn() { return Result(Kind::alreadySignedIn, nullptr, {}); }
        static Result notLoggedIn() { return Result(Kind::notLoggedIn, nullptr, {}); }

        Kind kind() const { return m_kind; }
        // Set for `signedIn` only.
        const std::shared_ptr<User>& user() const { return m_user; }
        // Set for `needRecoveryCode` only.
        const std::optional<PEM::PublicKey>& publicKey() const { return m_publicKey; }

    private:
        Result(Kind kind, std::shared_ptr<User> user, std::optional<PEM::PublicKey> publicKey)
            : m_kind(kind)
            , m_user(std::move(user))
            , m_publicKey(std::move(publicKey))
        {
        }

        Kind m_kind;
        std::shared_ptr<User> m_user;
        std::optional<PEM::PublicKey> m_publicKey;
    };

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

private:
    LoginResponse m_login;
    std::shared_ptr<VaultWebProtocol> m_vaultWeb;
    std::shared_ptr<UserStore> m_userStore;
    std::shared_ptr<CachedKeyStore> m_cachedKeys;
    std::shared_ptr<VaultKeyService> m_vaultKeyService;
};

} // namespace quillmar
