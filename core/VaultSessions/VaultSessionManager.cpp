#include "core/VaultSessions/VaultSessionManager.h"

#include <QSet>
#include <QVariant>
#include <qcoro/qcorofuture.h>

#include "base/QMLogger.h"
#include "core/Account/TwoFactorError.h"
#include "core/Account/TwoFactorWebProtocol.h"
#include "core/Account/User.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Networking/NetworkRequest.h"
#include "core/Networking/SetupError.h"
#include "core/Networking/UnexpectedAPIResponseError.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/DecryptedVaultKey.h"
#include "core/VaultSessions/VaultKeyAggregator.h"
#include "core/VaultSessions/VaultObjectAggregator.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultPollingSession.h"
#include "core/VaultSessions/VaultSessionAggregator.h"
#include "core/VaultSessions/VaultSessionManagerError.h"
#include "core/VaultSessions/VaultSessionNotifications.h"
#include "core/VaultSessions/VaultStateEffects.h"
#include "core/VaultSessions/VaultStateManagerSession.h"
#include "core/VaultWeb/RawVaultObject.h"
#include "core/VaultWeb/ShareVaultObjectRequest.h"
#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

namespace vaultsessionmanager {

QList<VaultObjectId> idsOf(const VaultSessionManager::Objects& objects)
{
    QList<VaultObjectId> ids;
    ids.reserve(objects.size());
    for (const auto& object : objects) {
        ids.append(object->credId());
    }
    return ids;
}

} // namespace vaultsessionmanager

VaultSessionManager::VaultSessionManager(const std::shared_ptr<User>& user, Dependencies dependencies)
    : m_user(user)
    , m_dependencies(std::move(dependencies))
    , m_sessionCache(std::in_place, m_dependencies.keychain)
    , m_sessions(std::make_unique<VaultSessionAggregator>(
          user, m_dependencies.web, m_dependencies.localLockId, m_dependencies.userStore))
    , m_keys(std::make_unique<VaultKeyAggregator>(
          user, m_dependencies.web, m_dependencies.localLockId, m_dependencies.userStore))
    , m_objects(std::make_unique<VaultObjectAggregator>(user, m_dependencies.web, m_dependencies.vaultObjectCache))
    , m_shareKeys(m_dependencies.web, m_dependencies.signedKeys)
{
}

VaultSessionManager::VaultSessionManager(const std::shared_ptr<User>& user, NoServices)
    : m_user(user)
    , m_shareKeys(nullptr, nullptr)
{
}

VaultSessionManager::~VaultSessionManager() = default;

std::shared_ptr<User> VaultSessionManager::requireUser() const
{
    std::shared_ptr<User> user = m_user.lock();
    if (!user || m_ended || !m_sessions) {
        throw VaultSessionManagerError(VaultSessionManagerErrorCode::needLogin);
    }
    return user;
}

void VaultSessionManager::post(QStringView name, const QVariantMap& userInfo) const
{
    NotificationCenter& center
        = m_dependencies.notifications ? *m_dependencies.notifications : NotificationCenter::defaultCenter();
    center.post(name.toString(), m_user.lock().get(), userInfo);
}

void VaultSessionManager::postUpdated(const QList<VaultObjectId>& ids) const
{
    post(VaultSessionNotifications::updateVaultObjects,
        { { VaultSessionNotifications::credIdsKey.toString(), QVariant::fromValue(ids) } });
}

// Session ids ------------------------------------------------------------------------------------

std::optional<VaultSessionId> VaultSessionManager::cachedSessionId(const UserId& userId) const
{
    return m_sessionCache ? m_sessionCache->cached(userId) : std::nullopt;
}

QCoro::Task<std::optional<VaultSessionId>> VaultSessionManager::readCachedSessionId(UserId userId) const
{
    if (!m_sessionCache) {
        co_return std::nullopt;
    }
    QFuture<std::optional<VaultSessionId>> reading = m_sessionCache->read(userId);
    const std::optional<VaultSessionId> cached = co_await reading;
    co_return cached;
}

void VaultSessionManager::cacheSessionId(const UserId& userId, const std::optional<VaultSessionId>& sessionId)
{
    if (m_sessionCache) {
        m_sessionCache->store(userId, sessionId);
    }
}

void VaultSessionManager::forgetCachedSession(const std::shared_ptr<platform::Keychain>& keychain, const UserId& userId)
{
    VaultSessionIdCache::forget(keychain, userId);
}

std::shared_ptr<User> VaultSessionManager::sessionHolder() const
{
    std::shared_ptr<User> user = m_user.lock();
    return user && !m_ended && m_sessions ? user : nullptr;
}

std::optional<VaultSessionId> VaultSessionManager::cachedOrOpened(const std::optional<VaultSessionId>& cached) const
{
    return cached ? cached : m_sessions->aggregator().fetchedValue();
}

std::optional<VaultSessionId> VaultSessionManager::sessionId() const
{
    const std::shared_ptr<User> user = sessionHolder();
    return user ? cachedOrOpened(cachedSessionId(user->id())) : std::nullopt;
}

QCoro::Task<std::optional<VaultSessionId>> VaultSessionManager::readSessionId()
{
    const auto self = shared_from_this();
    const std::shared_ptr<User> user = sessionHolder();
    if (!user) {
        co_return std::nullopt;
    }
    auto reading = readCachedSessionId(user->id());
    const std::optional<VaultSessionId> cached = co_await reading;
    // The vault may have ended while the map was read.
    co_return sessionHolder() ? cachedOrOpened(cached) : std::nullopt;
}

std::shared_ptr<VaultObjectStore> VaultSessionManager::vaultObjectStore() const
{
    if (m_ended || !m_objects) {
        return nullptr;
    }
    return m_objects->aggregator().fetchedValue().value_or(nullptr);
}

QCoro::Task<VaultSessionId> VaultSessionManager::requestSession()
{
    const auto self = shared_from_this();
    const std::shared_ptr<User> user = requireUser();
    auto reading = readCachedSessionId(user->id());
    const std::optional<VaultSessionId> cached = co_await reading;
    // The user may have signed out while the map was read.
    requireUser();
    if (cached) {
        co_return *cached;
    }
    auto opening = m_sessions->session();
    const VaultSessionId sessionId = co_await opening;
    // The user may have signed out while the session opened: nothing of it is kept then.
    requireUser();
    if (const std::optional<DecryptedVaultKey>& key = m_sessions->vaultKey()) {
        m_keys->aggregator().supply(*key);
    }
    cacheSessionId(user->id(), sessionId);
    co_return sessionId;
}

QCoro::Task<VaultSessionId> VaultSessionManager::resetSession()
{
    const auto self = shared_from_this();
    const std::shared_ptr<User> user = requireUser();
    cacheSessionId(user->id(), std::nullopt);
    m_creations.newSession();
    m_sessions->aggregator().reset();
    auto opening = requestSession();
    const VaultSessionId sessionId = co_await opening;
    co_return sessionId;
}

QCoro::Task<> VaultSessionManager::invalidateSession()
{
    // Opening a session that nobody then uses would only leave the stale id in use: renew instead.
    const auto self = shared_from_this();
    auto renewing = resetSession();
    co_await renewing;
}

QCoro::Task<> VaultSessionManager::makeRequest(Operation operation)
{
    const auto self = shared_from_this();
    const std::shared_ptr<User> user = requireUser();
    auto first = requestSession();
    const VaultSessionId sessionId = co_await first;
    bool expired = false;
    try {
        auto running = operation(sessionId);
        co_await running;
    } catch (const SetupError& error) {
        if (error.code() != SetupErrorCode::userNotLoggedIn) {
            throw;
        }
        expired = true;
    } catch (const UnexpectedAPIResponseError& error) {
        // Requests whose own error type lacks the code (the PIN's) see an expired session this way.
        if (error.status() != rawValue(SetupErrorCode::userNotLoggedIn)) {
            throw;
        }
        expired = true;
    }
    if (!expired) {
        co_return;
    }
    // The vault may have ended (a sign-out) while the request was out, which also ends its session at
    // the service: there is nothing left to renew it with.
    requireUser();
    QMLogger::vault().error(u"VaultSession for %{private}s has expired.", { user->email() });
    // Requests sent together with one session find it expired together, and each opening registers a
    // new challenge for this computer's lock in place of the one before: a second opening beside the
    // first would make it fail. So the session is renewed once, by the first request to find it
    // expired; the others take the one being, or already, opened in its place.
    const std::optional<VaultSessionId> current = this->sessionId();
    const bool opening = std::holds_alternative<RequestAggregator<VaultSessionId>::InProgress>(
        m_sessions->aggregator().loadingState());
    auto renewing = (current && *current != sessionId) || (!current && opening) ? requestSession() : resetSession();
    const VaultSessionId renewed = co_await renewing;
    auto again = operation(renewed);
    co_await again;
}

// Items ------------------------------------------------------------------------------------------

QCoro::Task<DecryptedVaultKey> VaultSessionManager::vaultKey()
{
    const auto self = shared_from_this();
    requireUser();
    auto loading = m_keys->vaultKey();
    DecryptedVaultKey key = co_await loading;
    co_return key;
}

QCoro::Task<VaultSessionManager::Objects> VaultSessionManager::getAllVaultObjects()
{
    const auto self = shared_from_this();
    requireUser();
    auto keyLoading = vaultKey();
    const DecryptedVaultKey key = co_await keyLoading;
    auto loading = makeRequestReturning<std::shared_ptr<VaultObjectStore>>(
        [this, key](VaultSessionId sessionId) { return m_objects->request(sessionId, key); });
    const std::shared_ptr<VaultObjectStore> store = co_await loading;
    requireUser();
    if (vaultObjectStore() != store) {
        // A reload started while this download was on its way: what it brought is older than what
        // that reload brings, so it is neither saved nor handed out. The caller waits for the newer items.
        auto newer = getAllVaultObjects();
        co_return co_await newer;
    }
    if (IdentitySink* sink = identities()) {
        sink->saveAllIdentities(store->sortedCachedObjects());
    }
    post(VaultSessionNotifications::getAllVaultObjects);
    co_return store->sortedCachedObjects();
}

VaultSessionManager::Objects VaultSessionManager::getCachedVaultObjects() const
{
    const std::shared_ptr<VaultObjectStore> store = vaultObjectStore();
    return store ? store->sortedCachedObjects() : Objects();
}

bool VaultSessionManager::loadsVaultObjects() const
{
    using Loading = RequestAggregator<std::shared_ptr<VaultObjectStore>>;
    return m_settling.isSettling()
        || (m_objects && std::holds_alternative<Loading::InProgress>(m_objects->aggregator().loadingState()));
}

QCoro::Task<std::shared_ptr<VaultObjectStore>> VaultSessionManager::settledVaultObjectStore()
{
    const auto self = shared_from_this();
    requireUser();
    const int failedBefore = m_settling.failedReloads();
    while (m_settling.isSettling()) {
        QFuture<void> settled = m_settling.settled();
        co_await settled;
        requireUser();
    }
    if (m_settling.failedReloads() != failedBefore && m_settling.lastFailure()) {
        std::rethrow_exception(m_settling.lastFailure());
    }
    using Loading = RequestAggregator<std::shared_ptr<VaultObjectStore>>;
    if (m_objects && std::holds_alternative<Loading::InProgress>(m_objects->aggregator().loadingState())) {
        // A load under way outside any reload (the first one): joined, with its failure.
        auto joining = getAllVaultObjects();
        co_await joining;
    }
    co_return vaultObjectStore();
}

void VaultSessionManager::followSettling()
{
    m_settling.follow(m_creations.writesRunning(), m_ended);
}

QCoro::Task<VaultSessionManager::Objects> VaultSessionManager::reloadAllVaultObject()
{
    const auto self = shared_from_this();
    requireUser();
    const std::shared_ptr<VaultObjectStore> old = vaultObjectStore();
    m_objects->aggregator().reset();
    m_settling.reloadStarted();
    followSettling();
    Objects objects;
    try {
        auto loading = getAllVaultObjects();
        objects = co_await loading;
    } catch (...) {
        // A failed reload must not empty the vault that was there: the old items stay in use.
        if (old && m_objects && !vaultObjectStore()
            && std::holds_alternative<RequestAggregator<std::shared_ptr<VaultObjectStore>>::Initial>(
                m_objects->aggregator().loadingState())) {
            m_objects->aggregator().supply(old);
        }
        m_settling.reloadFailed(std::current_exception());
        followSettling();
        throw;
    }
    m_settling.reloadEnded();
    const std::shared_ptr<VaultObjectStore> loaded = vaultObjectStore();
    if (old && loaded && loaded != old) {
        loaded->merge(*old);
    }
    followSettling();
    co_return objects;
}

QCoro::Task<VaultSessionManager::Objects> VaultSessionManager::reloadForCurrentSession()
{
    const auto self = shared_from_this();
    requireUser();
    const std::optional<VaultSessionId> current = sessionId();
    using Loading = RequestAggregator<std::shared_ptr<VaultObjectStore>>;
    const Loading::LoadingState& state = m_objects->aggregator().loadingState();
    // A start's list asks for the items while the polling renews a session the service forgot: a
    // download already under the new session would otherwise be dropped and made again, the whole
    // vault fetched and opened twice.
    if (current && m_objects->loadSessionId() == current && !std::holds_alternative<Loading::Initial>(state)) {
        QMLogger::vault().info(u"Joining the download already made under the renewed session");
        auto joining = getAllVaultObjects();
        co_return co_await joining;
    }
    auto reloading = reloadAllVaultObject();
    co_return co_await reloading;
}

QCoro::Task<VaultSessionManager::Objects> VaultSessionManager::getVaultObject(QList<VaultObjectId> objectIds)
{
    const auto self = shared_from_this();
    auto fetching = fetchVaultObjects(std::move(objectIds));
    Fetched fetched = co_await fetching;
    co_return fetched.objects;
}

QCoro::Task<VaultSessionManager::Fetched> VaultSessionManager::fetchVaultObjects(QList<VaultObjectId> objectIds)
{
    const auto self = shared_from_this();
    requireUser();
    // The item aggregator keeps a key only from a full download; a fetch before one brings its own.
    auto keyLoading = vaultKey();
    const DecryptedVaultKey key = co_await keyLoading;
    auto fetching
        = makeRequestReturning<VaultObjectAggregator::FetchedObjects>([this, objectIds, key](VaultSessionId sessionId) {
              return m_objects->fetchVaultObjects(sessionId, objectIds, key);
          });
    const VaultObjectAggregator::FetchedObjects fetched = co_await fetching;
    requireUser();
    if (IdentitySink* sink = identities()) {
        sink->saveIdentities(fetched.objects);
    }
    const std::shared_ptr<VaultObjectStore> store = vaultObjectStore();
    if (!store) {
        co_return Fetched { fetched.objects, fetched.carriedIds };
    }
    const Objects held = store->addVaultObjects(fetched.objects);
    postUpdated(objectIds);
    co_return Fetched { held, fetched.carriedIds };
}

QCoro::Task<> VaultSessionManager::updateVaultState(VaultState state)
{
    const auto self = shared_from_this();
    if (!vaultObjectStore()) {
        // A later full load brings the current items anyway, those of ended bulk writes too.
        m_creations.dropReleased();
        co_return;
    }
    const QList<VaultState::ChangeStatus> released = m_creations.sortOut(state);
    try {
        auto applying = applyVaultState(std::move(state));
        co_await applying;
    } catch (...) {
        m_creations.putBack(released);
        throw;
    }
}

QCoro::Task<> VaultSessionManager::applyVaultState(VaultState state)
{
    const auto self = shared_from_this();
    const std::shared_ptr<VaultObjectStore> loaded = vaultObjectStore();
    if (!loaded) {
        co_return;
    }
    const VaultObjectStore::Changes changes = loaded->applyChanges(state.reducedChanges());

    QList<VaultObjectId> missing;
    if (!changes.download.isEmpty()) {
        const QList<VaultObjectId> ids = VaultStateEffects::toFetch(changes);
        auto fetching = fetchVaultObjects(ids);
        const Fetched fetched = co_await fetching;
        // Gone means left out of the answer; an item that arrived but did not open is still there.
        missing = VaultStateEffects::leftOut(ids, fetched.carriedIds);
    }
    // The fetch may have outlived the store (a reload, a sign-out): the changes go to the one in use.
    const std::shared_ptr<VaultObjectStore> store = vaultObjectStore();
    if (!store) {
        co_return;
    }
    if (const QList<VaultObjectId> concerned = VaultStateEffects::removeGone(*store, changes, missing);
        !concerned.isEmpty()) {
        postUpdated(concerned);
    }
    for (const VaultState::ChangeStatus& change : changes.share) {
        post(VaultSessionNotifications::updateVaultObjectUsers,
            { { change.credId.uuidString(), QVariant::fromValue(change) } });
    }
}

QCoro::Task<GetVaultObjectUsersResponse> VaultSessionManager::getVaultObjectUsers(VaultObjectId objectId)
{
    const auto self = shared_from_this();
    const UserId userId = requireUser()->id();
    const std::shared_ptr<VaultWebProtocol> web = m_dependencies.web;
    auto request = makeRequestReturning<GetVaultObjectUsersResponse>([web, userId, objectId](VaultSessionId sessionId) {
        return web->getVaultObjectUsers(userId, sessionId, objectId);
    });
    GetVaultObjectUsersResponse response = co_await request;
    co_return response;
}

QList<RawVaultObject> VaultSessionManager::seal(const Objects& objects, const DecryptedVaultKey& key)
{
    QList<RawVaultObject> sealed;
    sealed.reserve(objects.size());
    for (const auto& object : objects) {
        sealed.append(RawVaultObject::make(*object, key.CEK()));
    }
    return sealed;
}

QCoro::Task<QList<VaultObjectId>> VaultSessionManager::createVaultObjects(Objects objects, bool retrieveNewObjects)
{
    const auto self = shared_from_this();
    const UserId userId = requireUser()->id();
    auto keyLoading = vaultKey();
    const DecryptedVaultKey key = co_await keyLoading;
    const QList<RawVaultObject> sealed = seal(objects, key);
    const std::shared_ptr<VaultWebProtocol> web = m_dependencies.web;
    auto creating = makeRequestReturning<CreateVaultObjectsResponse>(
        [web, userId, sealed](VaultSessionId sessionId) { return web->createVaultObjects(userId, sessionId, sealed); });
    const CreateVaultObjectsResponse created = co_await creating;
    if (retrieveNewObjects) {
        auto fetching = getVaultObject(created.credIds);
        co_await fetching;
    }
    co_return created.credIds;
}

QCoro::Task<VaultSessionManager::Sealer> VaultSessionManager::sealer()
{
    const auto self = shared_from_this();
    requireUser();
    auto keyLoading = vaultKey();
    const DecryptedVaultKey key = co_await keyLoading;
    Sealer sealing = [key](const Objects& objects) { return seal(objects, key); };
    co_return sealing;
}

QCoro::Task<QList<VaultObjectId>> VaultSessionManager::createSealedVaultObjects(QList<RawVaultObject> sealed)
{
    const auto self = shared_from_this();
    const UserId userId = requireUser()->id();
    const std::shared_ptr<VaultWebProtocol> web = m_dependencies.web;
    QList<VaultObjectId> ids;
    ids.reserve(sealed.size());
    for (const RawVaultObject& item : std::as_const(sealed)) {
        ids.append(item.credId());
    }
    auto creating = makeRequestReturning<CreateVaultObjectsResponse>(
        [web, userId, sealed](VaultSessionId sessionId) { return web->createVaultObjects(userId, sessionId, sealed); });
    CreateVaultObjectsResponse created;
    try {
        created = co_await creating;
    } catch (...) {
        // A request that timed out or lost its connection may still have been carried out: its items
        // are unknown until the service is asked. An error the service answered made none of them,
        // and looking them up then finds nothing, which costs one small request.
        if (!m_ended) {
            m_creations.noteUnanswered(ids);
        }
        throw;
    }
    m_creations.noteWriting(created.credIds);
    followSettling();
    co_return created.credIds;
}

QCoro::Task<> VaultSessionManager::settleUnansweredCreations()
{
    const auto self = shared_from_this();
    requireUser();
    if (!m_creations.hasUnanswered() || !vaultObjectStore()) {
        co_return;
    }
    const QList<VaultObjectId> ids = m_creations.unanswered();
    QMLogger::vault().info(u"Looking up %ld items whose creation was not answered", { ids.size() });
    // Filed and announced by the fetch; one the service does not hold is simply left out of its answer.
    auto fetching = fetchVaultObjects(ids);
    co_await fetching;
    m_creations.answered(ids);
}

void VaultSessionManager::endBulkWrite(const QList<VaultObjectId>& created, bool reloaded)
{
    m_creations.endWrite(created, reloaded);
    followSettling();
}

void VaultSessionManager::endFailedBulkWrite(const Objects& made)
{
    const QList<VaultObjectId> ids = vaultsessionmanager::idsOf(made);
    if (sessionHolder() && !made.isEmpty()) {
        if (const std::shared_ptr<VaultObjectStore> store = vaultObjectStore()) {
            store->addVaultObjects(made);
            postUpdated(ids);
        }
        if (IdentitySink* sink = identities()) {
            sink->saveIdentities(made);
        }
    }
    endBulkWrite(ids, false);
}

QCoro::Task<QList<VaultObjectId>> VaultSessionManager::updateVaultObjects(Objects objects)
{
    const auto self = shared_from_this();
    const UserId userId = requireUser()->id();
    auto keyLoading = vaultKey();
    const DecryptedVaultKey key = co_await keyLoading;
    const QList<RawVaultObject> sealed = seal(objects, key);
    const std::shared_ptr<VaultWebProtocol> web = m_dependencies.web;
    auto updating = makeRequestReturning<UpdateVaultsObjectResponse>(
        [web, userId, sealed](VaultSessionId sessionId) { return web->updateVaultObjects(userId, sessionId, sealed); });
    const UpdateVaultsObjectResponse updated = co_await updating;
    requireUser();
    // The store passes its additions on to the item cache; without a store the cache is told here.
    if (const std::shared_ptr<VaultObjectStore> store = vaultObjectStore()) {
        store->addVaultObjects(objects);
    } else {
        m_dependencies.vaultObjectCache->updateVaultObjects(objects, userId);
    }
    postUpdated(vaultsessionmanager::idsOf(objects));
    if (IdentitySink* sink = identities()) {
        sink->saveIdentities(objects);
    }
    co_return updated.credIds;
}

QCoro::Task<QList<VaultObjectId>> VaultSessionManager::deleteVaultObjects(Objects objects)
{
    const auto self = shared_from_this();
    const UserId userId = requireUser()->id();
    const QList<VaultObjectId> ids = vaultsessionmanager::idsOf(objects);
    const std::shared_ptr<VaultWebProtocol> web = m_dependencies.web;
    auto deleting = makeRequestReturning<DeleteVaultObjectsResponse>(
        [web, userId, ids](VaultSessionId sessionId) { return web->deleteVaultObjects(userId, sessionId, ids); });
    const DeleteVaultObjectsResponse deleted = co_await deleting;
    requireUser();
    if (const std::shared_ptr<VaultObjectStore> store = vaultObjectStore()) {
        store->deleteObjects(deleted.credIds);
    }
    // Only what the service really deleted leaves AutoFill; a refused item is still in the vault.
    if (IdentitySink* sink = identities()) {
        const QSet<VaultObjectId> confirmed(deleted.credIds.cbegin(), deleted.credIds.cend());
        Objects gone;
        for (const auto& object : objects) {
            if (confirmed.contains(object->credId())) {
                gone.append(object);
            }
        }
        sink->removeIdentities(gone);
    }
    postUpdated(deleted.credIds);
    co_return deleted.credIds;
}

QCoro::Task<PEM::PublicKey> VaultSessionManager::recipientPublicKey(UserId recipientId, QString email, bool check)
{
    const auto self = shared_from_this();
    auto request = m_shareKeys.recipientPublicKey(recipientId, email, check);
    const PEM::PublicKey publicKey = co_await request;
    co_return publicKey;
}

QCoro::Task<> VaultSessionManager::shareVault(std::shared_ptr<VaultObject> object, UserId recipientId,
    VaultUser::PermissionOptions permission, QString recipientEmail)
{
    const auto self = shared_from_this();
    const UserId userId = requireUser()->id();
    // Revoking must always work, whoever vouches for the key, so a removal takes the key unchecked. That
    // key may be anybody's, the service's own included: a removal therefore never wraps the item key.
    // Its "objKey" keeps the shape the service reads, a fresh random key of the item key's length
    // wrapped to the recipient key, and opens to nothing of use.
    const bool givesAccess = !permission.isEmpty();
    auto keyRequest = recipientPublicKey(recipientId, recipientEmail, givesAccess);
    const PEM::PublicKey publicKey = co_await keyRequest;
    const SharePackage package = ShareKeyWrapping::package(*object, publicKey, givesAccess);
    const std::shared_ptr<NetworkingClient> client = m_dependencies.networkClient;
    const VaultObjectId credId = object->credId();
    auto sharing = makeRequest([client, userId, recipientId, credId, package, permission](VaultSessionId sessionId) {
        return shareWith(
            client, ShareVaultObjectRequest { sessionId, userId, recipientId, credId, package, permission });
    });
    co_await sharing;
}

QCoro::Task<> VaultSessionManager::shareWith(std::shared_ptr<NetworkingClient> client, ShareVaultObjectRequest request)
{
    auto sending = sendRecord(std::move(request), *client);
    co_await sending;
}

QCoro::Task<VaultSessionManager::Objects> VaultSessionManager::decodeVaultRawObjects(
    QList<RawVaultObject> rawObjects, VaultSessionId sessionId)
{
    const auto self = shared_from_this();
    auto loading = vaultKey();
    const DecryptedVaultKey key = co_await loading;
    requireUser();
    co_return m_objects->decodeVaultRawObjects(rawObjects, sessionId, key);
}

QCoro::Task<> VaultSessionManager::removeShare(std::shared_ptr<VaultObject> object)
{
    const auto self = shared_from_this();
    const UserId userId = requireUser()->id();
    const std::shared_ptr<VaultWebProtocol> web = m_dependencies.web;
    const VaultObjectId credId = object->credId();
    auto dropping = makeRequest(
        [web, userId, credId](VaultSessionId sessionId) { return web->dropVaultObject(userId, sessionId, credId); });
    co_await dropping;
    requireUser();
    if (const std::shared_ptr<VaultObjectStore> store = vaultObjectStore()) {
        store->deleteObject(*object);
    }
    postUpdated({ credId });
}

// Two-factor PIN ---------------------------------------------------------------------------------

QCoro::Task<bool> VaultSessionManager::getTwoFactorStatus()
{
    const auto self = shared_from_this();
    const UserId userId = requireUser()->id();
    const std::shared_ptr<TwoFactorWebProtocol> twoFactor = m_dependencies.twoFactor;
    bool noPinSet = false;
    try {
        auto asking = makeRequest(
            [twoFactor, userId](VaultSessionId sessionId) { return twoFactor->twoFactorEnabled(userId, sessionId); });
        co_await asking;
    } catch (const TwoFactorError& error) {
        if (error.code() != TwoFactorErrorCode::noPinSet) {
            throw;
        }
        noPinSet = true;
    }
    co_return !noPinSet;
}

QCoro::Task<> VaultSessionManager::confirmPin(QString pin)
{
    const auto self = shared_from_this();
    const UserId userId = requireUser()->id();
    const std::shared_ptr<TwoFactorWebProtocol> twoFactor = m_dependencies.twoFactor;
    auto checking = makeRequest([twoFactor, userId, pin](VaultSessionId sessionId) {
        return twoFactor->twoFactorCheck(userId, sessionId, pin);
    });
    co_await checking;
}

QCoro::Task<> VaultSessionManager::setTwoFactorPIN(QString password, QString newPin)
{
    const auto self = shared_from_this();
    const UserId userId = requireUser()->id();
    const std::shared_ptr<TwoFactorWebProtocol> twoFactor = m_dependencies.twoFactor;
    auto setting = makeRequest([twoFactor, userId, password, newPin](VaultSessionId sessionId) {
        return twoFactor->twoFactorSet(userId, sessionId, password, newPin);
    });
    co_await setting;
}

std::shared_ptr<VaultStateManagerSession> VaultSessionManager::pollingSession()
{
    return std::make_shared<VaultPollingSession>(shared_from_this());
}

// Sign-out ---------------------------------------------------------------------------------------

void VaultSessionManager::endVault()
{
    // The items are overwritten before they are let go of, also where a screen still holds one.
    if (const std::shared_ptr<VaultObjectStore> store = vaultObjectStore()) {
        store->wipe();
    }
    m_ended = true;
    m_creations.forgetUnanswered();
    // Whoever waits for the items settling hears that they never will.
    followSettling();
    // Dropping the aggregators drops the session, the vault key (wiped by its last holder) and the
    // items; loads still running finish for their waiters only. It also lets go of the user.
    m_sessions.reset();
    m_keys.reset();
    m_objects.reset();
    if (const std::shared_ptr<User> user = m_user.lock()) {
        cacheSessionId(user->id(), std::nullopt);
    }
}

void VaultSessionManager::endVaultOf(User& user, const std::shared_ptr<platform::Keychain>& keychain)
{
    if (const auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user.existingSessionManager())) {
        manager->endVault();
    }
    forgetCachedSession(keychain, user.id());
}

} // namespace quillmar
