#include "core/VaultSessions/VaultSessionAggregator.h"

#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Crypto/PEM.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Networking/APIError.h"
#include "core/VaultSessions/VaultKeyAggregator.h"
#include "core/VaultSessions/VaultSessionManagerError.h"
#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

VaultSessionAggregator::VaultSessionAggregator(std::shared_ptr<User> user, std::shared_ptr<VaultWebProtocol> web,
    std::shared_ptr<LocalLockId> localLockId, std::weak_ptr<UserStore> store)
    : m_user(std::move(user))
    , m_web(std::move(web))
    , m_localLockId(std::move(localLockId))
    , m_store(std::move(store))
{
}

LockId VaultSessionAggregator::lockId() const
{
    return VaultKeyAggregator::requireLocalLockId(*m_localLockId);
}

QCoro::Task<VaultSessionId> VaultSessionAggregator::openSession()
{
    const std::shared_ptr<User> user = m_user;
    // Everything the opening needs is held by the coroutine itself: the aggregator may go away while
    // the opening still runs for those waiting on it.
    const std::shared_ptr<VaultWebProtocol> web = m_web;
    const std::shared_ptr<std::optional<DecryptedVaultKey>> vaultKey = m_vaultKey;
    const LockId lock = lockId();
    auto unwrap = VaultKeyAggregator::getValidVaultKey(user, *web, lock, m_store.lock());
    const VaultKeyAggregator::ValidVaultKey valid = co_await unwrap;
    *vaultKey = valid.key;
    QMLogger::vault().info(
        u"Creating a vault session for %s with %{private}s", { user->email(), valid.credential.description() });

    auto registration = registerWith(web, user->id(), lock, valid.credential);
    const QByteArray challenge = co_await registration;
    const QByteArray signature = signChallenge(valid.key, challenge);
    auto opening = web->openVaultSession(user->id(), lock, signature);
    const OpenVaultSessionResponse opened = co_await opening;
    *vaultKey = valid.key;
    QMLogger::vault().info(u"Opened a new vault session for %s: %s", { user->email(), opened.token.uuidString() });
    co_return opened.token;
}

QByteArray VaultSessionAggregator::signChallenge(const DecryptedVaultKey& vaultKey, const QByteArray& challenge)
{
    return PEM::sign(vaultKey.privateKey(), challenge);
}

QCoro::Task<QByteArray> VaultSessionAggregator::registerSession(VaultSessionCredential credential)
{
    return registerWith(m_web, m_user->id(), lockId(), std::move(credential));
}

QCoro::Task<QByteArray> VaultSessionAggregator::registerWith(
    std::shared_ptr<VaultWebProtocol> web, UserId userId, LockId lockId, VaultSessionCredential credential)
{
    try {
        auto request = web->registerVaultSession(userId, lockId);
        const RegisterVaultSessionResponse response = co_await request;
        co_return response.challenge;
    } catch (const APIError& error) {
        if (error.code() != APIErrorCode::invalidRequest) {
            throw;
        }
    }
    QMLogger::vault().error(u"Credential %{private}s needs login", { credential.description() });
    throw VaultSessionManagerError(VaultSessionManagerErrorCode::needLogin);
}

QCoro::Task<VaultSessionId> VaultSessionAggregator::session()
{
    auto load = m_aggregator.load([this] { return openSession(); });
    const VaultSessionId id = co_await load;
    co_return id;
}

} // namespace quillmar
