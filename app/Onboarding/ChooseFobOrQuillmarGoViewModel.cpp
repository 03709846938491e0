#include "app/Onboarding/ChooseFobOrQuillmarGoViewModel.h"

#include "core/VaultSessions/VaultKeyService.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/RsaError.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/Networking/SetupError.h"
#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

namespace {

// The set-up's model lives as long as its one call.
QCoro::Task<KeylessSetupResult> runKeyless(std::shared_ptr<ChooseFobOrQuillmarGoViewModel> model)
{
    auto task = model->useAppWithoutKey();
    KeylessSetupResult result = co_await task;
    co_return result;
}

} // namespace

ChooseFobOrQuillmarGoViewModel::ChooseFobOrQuillmarGoViewModel(LoginResponse login,
    std::shared_ptr<VaultWebProtocol> vaultWeb, std::shared_ptr<UserStore> userStore,
    std::shared_ptr<CachedKeyStore> cachedKeys, std::shared_ptr<VaultKeyService> vaultKeyService, QObject* parent)
    : QObject(parent)
    , m_login(std::move(login))
    , m_vaultWeb(std::move(vaultWeb))
    , m_userStore(std::move(userStore))
    , m_cachedKeys(std::move(cachedKeys))
    , m_vaultKeyService(std::move(vaultKeyService))
{
}

ChooseFobOrQuillmarGoViewModel::~ChooseFobOrQuillmarGoViewModel() = default;

QCoro::Task<ChooseFobOrQuillmarGoViewModel::Result> ChooseFobOrQuillmarGoViewModel::useAppWithoutKey()
{
    if (m_userStore->getUserForEmail(m_login.email)) {
        co_return Result::alreadySignedIn();
    }
    const std::optional<CachedKeyData> cached = m_cachedKeys->cachedKeyData(m_login.userId);
    try {
        if (cached) {
            auto attempt = signInWithCachedKeyData(*cached);
            co_return co_await attempt;
        }
        auto attempt = fetchVaultPublicKey();
        co_return co_await attempt;
    } catch (const SetupError& error) {
        if (error.code() != SetupErrorCode::userNotLoggedIn) {
            throw;
        }
    }
    co_return Result::notLoggedIn();
}

QCoro::Task<ChooseFobOrQuillmarGoViewModel::Result> ChooseFobOrQuillmarGoViewModel::signInWithCachedKeyData(
    CachedKeyData cachedKeyData)
{
    auto fetch = fetchVaultPublicKey();
    const Result fetched = co_await fetch;
    if (fetched.kind() != Result::Kind::needRecoveryCode) {
        // The vault was created just now; the cached key data belonged to none.
        co_return fetched;
    }
    try {
        auto joining = m_vaultKeyService->addComputerAsKey(cachedKeyData, *fetched.publicKey(), m_login);
        std::shared_ptr<User> user = co_await joining;
        co_return Result::signedIn(std::move(user));
    } catch (const AesCipherError&) {
        // The cached key no longer opens the vault key: only the recovery code can.
    } catch (const RsaError&) {
    }
    co_return fetched;
}

QCoro::Task<ChooseFobOrQuillmarGoViewModel::Result> ChooseFobOrQuillmarGoViewModel::fetchVaultPublicKey()
{
    std::optional<PEM::PublicKey> publicKey;
    try {
        auto request = m_vaultWeb->getVaultPublicKey(m_login.userId);
        const GetVaultPublicKeyResponse answer = co_await request;
        publicKey = answer.rsaPublicKey;
    } catch (const SetupError& error) {
        if (error.code() != SetupErrorCode::unknownKey) {
            throw;
        }
    }
    if (publicKey) {
        co_return Result::needRecoveryCode(*publicKey);
    }
    // No vault key yet: this computer becomes the account's first key.
    auto registration = m_vaultKeyService->registerComputerKey(m_login);
    std::shared_ptr<User> user = co_await registration;
    co_return Result::signedIn(std::move(user));
}

std::function<QCoro::Task<KeylessSetupResult>(const LoginResponse&)> ChooseFobOrQuillmarGoViewModel::keylessSetUp(
    std::shared_ptr<VaultWebProtocol> vaultWeb, std::shared_ptr<UserStore> userStore,
    std::shared_ptr<CachedKeyStore> cachedKeys, std::shared_ptr<VaultKeyService> vaultKeys)
{
    return [vaultWeb = std::move(vaultWeb), userStore = std::move(userStore), cachedKeys = std::move(cachedKeys),
               vaultKeys = std::move(vaultKeys)](const LoginResponse& login) {
        return runKeyless(
            std::make_shared<ChooseFobOrQuillmarGoViewModel>(login, vaultWeb, userStore, cachedKeys, vaultKeys));
    };
}

} // namespace quillmar
