#include "core/VaultSessions/VaultKeyAggregator.h"

#include <QPointer>
#include <QTimer>

#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/VaultSessions/VaultKeyUnwrap.h"
#include "core/VaultSessions/VaultSessionManagerError.h"
#include "platform/Keychain/KeychainError.h"

namespace quillmar {

namespace vaultkeyaggregator {

// Runs `before` and saves the users once the current call has returned, on the store's thread.
void saveLater(const std::shared_ptr<UserStore>& store, std::function<void()> before = {})
{
    if (!store) {
        if (before) {
            before();
        }
        return;
    }
    const QPointer<UserStore> target(store.get());
    QTimer::singleShot(0, store.get(), [target, before = std::move(before)] {
        if (before) {
            before();
        }
        if (target) {
            target->saveUsers();
        }
    });
}

} // namespace vaultkeyaggregator

VaultKeyAggregator::VaultKeyAggregator(std::shared_ptr<User> user, std::shared_ptr<VaultWebProtocol> web,
    std::shared_ptr<LocalLockId> localLockId, std::weak_ptr<UserStore> store)
    : m_user(std::move(user))
    , m_web(std::move(web))
    , m_localLockId(std::move(localLockId))
    , m_store(std::move(store))
{
}

LockId VaultKeyAggregator::requireLocalLockId(const LocalLockId& localLockId)
{
    if (const std::optional<LockId> id = localLockId.value()) {
        return *id;
    }
    // Without this computer's lock id the service cannot be asked; the keychain's failure was logged.
    throw platform::KeychainError(platform::KeychainError::Operation::Unexpected, {}, u"localLockId"_qs, 0, {});
}

QCoro::Task<DecryptedVaultKey> VaultKeyAggregator::getVaultKey()
{
    const std::shared_ptr<VaultWebProtocol> web = m_web;
    auto task = getValidVaultKey(m_user, *web, requireLocalLockId(*m_localLockId), m_store.lock());
    const ValidVaultKey valid = co_await task;
    co_return valid.key;
}

QCoro::Task<DecryptedVaultKey> VaultKeyAggregator::vaultKey()
{
    auto load = m_aggregator.load([this] { return getVaultKey(); });
    DecryptedVaultKey key = co_await load;
    co_return key;
}

QCoro::Task<DecryptedVaultKey> VaultKeyAggregator::getVaultKey(std::shared_ptr<User> user,
    VaultSessionCredential credential, VaultWebProtocol& web, LockId lockId, bool* kekOpened)
{
    auto task = VaultKeyUnwrap::getVaultKey(web, user->id(), user->email(), lockId,
        { credential.serialNumber, credential.encryptionKey, credential.description() }, kekOpened);
    DecryptedVaultKey key = co_await task;
    co_return key;
}

QCoro::Task<VaultKeyAggregator::ValidVaultKey> VaultKeyAggregator::getValidVaultKey(
    std::shared_ptr<User> user, VaultWebProtocol& web, LockId lockId, std::shared_ptr<UserStore> store)
{
    const QMLogger& logger = QMLogger::vault();
    const QList<VaultSessionCredential> credentials = user->vaultSessionCredential();
    // Whether this computer's own credential was refused for itself (not for the service's trouble,
    // and not after it had opened the KEK): only then is its key forgotten.
    bool ownKeyRefused = false;

    const std::optional<VaultSessionCredential> remembered = user->validVaultSessionCredential();
    const bool rememberedIsCurrent = remembered && credentials.contains(*remembered);
    if (rememberedIsCurrent) {
        bool kekOpened = false;
        try {
            auto task = getVaultKey(user, *remembered, web, lockId, &kekOpened);
            DecryptedVaultKey key = co_await task;
            co_return ValidVaultKey { key, *remembered };
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            if (!VaultKeyUnwrap::disqualifiesCredential(failure)) {
                throw;
            }
            ownKeyRefused = ownKeyRefused || (remembered->localLockAndKey && !kekOpened);
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                logger.error(u"Credential %{private}s is no longer valid: %@",
                    { remembered->description(), LogArgument(error) });
            }
        }
    }

    for (const VaultSessionCredential& credential : credentials) {
        if (rememberedIsCurrent && credential == *remembered) {
            continue;
        }
        bool kekOpened = false;
        try {
            auto task = getVaultKey(user, credential, web, lockId, &kekOpened);
            DecryptedVaultKey key = co_await task;
            user->setValidVaultSessionCredential(credential);
            logger.info(
                u"Valid credential found for %{private}s: %{private}s", { user->email(), credential.description() });
            vaultkeyaggregator::saveLater(store);
            co_return ValidVaultKey { key, credential };
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            if (!VaultKeyUnwrap::disqualifiesCredential(failure)) {
                throw;
            }
            ownKeyRefused = ownKeyRefused || (credential.localLockAndKey && !kekOpened);
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                logger.error(
                    u"Credential %{private}s does not work: %@", { credential.description(), LogArgument(error) });
            }
        }
    }

    logger.error(u"No valid credential is available for %{private}s", { user->email() });
    const std::weak_ptr<User> weakUser = user;
    vaultkeyaggregator::saveLater(store, [weakUser, ownKeyRefused] {
        if (const std::shared_ptr<User> owner = weakUser.lock()) {
            owner->setValidVaultSessionCredential(std::nullopt);
            if (ownKeyRefused) {
                owner->setEncryptionKey(std::nullopt);
            }
        }
    });
    throw VaultSessionManagerError(VaultSessionManagerErrorCode::noKey);
}

} // namespace quillmar
