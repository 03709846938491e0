#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "base/LogStore.h"
#include "core/Account/TwoFactorClient.h"
#include "core/Account/TwoFactorError.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/KeychainStorageKey.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/Networking/SetupError.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/SignedKeyCheck.h"
#include "core/VaultSessions/SignedKeyError.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "core/VaultSessions/VaultSessionManagerError.h"
#include "core/VaultSessions/VaultSessionNotifications.h"
#include "core/VaultWeb/VaultWebClient.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeVault.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/HoldingKeychain.h"
#include "tests/support/LogLines.h"
#include "tests/support/RsaTestKeyPair.h"
#include "tests/support/ThrownCode.h"

Q_DECLARE_METATYPE(quillmar::test::FakeVault::KeySignature)

using namespace quillmar;
using platform::MemoryKeychain;
using quillmar::test::await;
using quillmar::test::FakeVault;
using quillmar::test::FakeWebService;
using quillmar::test::logLines;

namespace {

const UserId ManagerAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const UserId ManagerBob = *UserId::fromString(u"1c7f2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");
const SerialNumber ManagerBlueSerial = *SerialNumber::fromString(u"0A:1B:2C:3D:4E:5F"_qs);
const QByteArray ManagerBlueKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
constexpr quint32 ViewPermission = 3;

QJsonObject managerLoginPayload(const QString& username)
{
    return QJsonObject { { "username", username }, { "password", "pw" } };
}

QList<VaultObjectId> managerIdsOf(const QList<std::shared_ptr<VaultObject>>& objects)
{
    QList<VaultObjectId> ids;
    for (const auto& object : objects) {
        ids.append(object->credId());
    }
    return ids;
}

// Every call the manager makes on the AutoFill identities, in order.
class RecordingIdentities : public VaultSessionManager::IdentitySink {
public:
    struct Call {
        QString kind;
        QList<VaultObjectId> ids;
    };
    void saveAllIdentities(const VaultSessionManager::Objects& objects) override
    {
        calls.append({ u"saveAll"_qs, managerIdsOf(objects) });
    }
    void saveIdentities(const VaultSessionManager::Objects& objects) override
    {
        calls.append({ u"save"_qs, managerIdsOf(objects) });
    }
    void removeIdentities(const VaultSessionManager::Objects& objects) override
    {
        calls.append({ u"remove"_qs, managerIdsOf(objects) });
    }
    QList<Call> calls;
};

} // namespace

// ManagerAnn's live vault against the fake web service: sessions, loads and every edit, with what each
// leaves in the store, the item cache, the AutoFill identities and the notifications.
class TestVaultSessionManager : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::unique_ptr<FakeVault> m_vault;
    std::shared_ptr<test::HoldingKeychain> m_keychain;
    std::shared_ptr<LocalLockId> m_localLockId;
    std::shared_ptr<VaultObjectCache> m_cache;
    std::shared_ptr<UserStore> m_store;
    std::shared_ptr<RecordingIdentities> m_identities;
    std::unique_ptr<NotificationCenter> m_center;
    QList<Notification> m_posted;
    std::vector<ObservationToken> m_observations;
    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultSessionManager> m_manager;
    // What the manager's signed-key check reads on first use.
    std::optional<QString> m_serviceKey;

    int requestsTo(const QString& endpoint) const { return int(m_service->requestsTo(u"/api/"_qs + endpoint).size()); }

    std::shared_ptr<VaultSessionManager> makeManager()
    {
        const auto client = m_service->makeClient();
        VaultSessionManager::Dependencies dependencies;
        dependencies.web = std::make_shared<VaultWebClient>(client);
        dependencies.twoFactor = std::make_shared<TwoFactorClient>(client);
        dependencies.networkClient = client;
        dependencies.vaultObjectCache = m_cache;
        dependencies.keychain = m_keychain;
        dependencies.localLockId = m_localLockId;
        dependencies.userStore = m_store;
        dependencies.identities = m_identities;
        dependencies.notifications = m_center.get();
        dependencies.signedKeys = std::make_shared<SignedKeyCheck>([this] { return m_serviceKey; });
        return std::make_shared<VaultSessionManager>(m_user, dependencies);
    }

    std::optional<VaultSessionManager::SessionCache> sessionCache() const
    {
        return KeychainStorage<VaultSessionManager::SessionCache>(m_keychain, KeychainStorageKey::vaultSessionCache)
            .value();
    }

    // The notifications posted since the last call, once delivered.
    QList<Notification> takePosted()
    {
        QCoreApplication::processEvents();
        return std::exchange(m_posted, {});
    }

    static QList<VaultObjectId> postedIds(const Notification& notification)
    {
        return notification.userInfo.value(VaultSessionNotifications::credIdsKey.toString())
            .value<QList<VaultObjectId>>();
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_service = std::make_unique<FakeWebService>();
        m_vault = std::make_unique<FakeVault>(*m_service);
        m_keychain = std::make_shared<test::HoldingKeychain>();
        m_localLockId = std::make_shared<LocalLockId>(m_keychain);
        m_cache = std::make_shared<VaultObjectCache>(m_keychain);
        m_store = std::make_shared<UserStore>(m_keychain, UserEnvironment {});
        m_identities = std::make_shared<RecordingIdentities>();
        m_center = std::make_unique<NotificationCenter>();
        m_posted.clear();
        m_observations.clear();
        m_serviceKey = FakeVault::servicePublicKey();
        for (QStringView name : { VaultSessionNotifications::getAllVaultObjects,
                 VaultSessionNotifications::updateVaultObjects, VaultSessionNotifications::updateVaultObjectUsers }) {
            m_observations.push_back(m_center->observe(
                name.toString(), this, [this](const Notification& notification) { m_posted.append(notification); }));
        }
        m_vault->addAccount(ManagerAnn, u"ann@example.com"_qs, u"Ann"_qs);
        m_vault->addAccount(ManagerBob, u"bob@example.com"_qs, u"Bob"_qs, 2);
        m_vault->addCredential(ManagerAnn, ManagerBlueSerial.text(), ManagerBlueKey, u"Blue"_qs);
        m_vault->registerLock(ManagerAnn, *m_localLockId->value());
        m_user = User::make(u"ann@example.com"_qs, u"Ann"_qs, ManagerAnn,
            { std::make_shared<Fob>(u"Blue"_qs, ManagerAnn, ManagerBlueSerial, EncryptionKey(AESKey(ManagerBlueKey)),
                0.0, FirmwareVersion(731)) });
        m_manager = makeManager();
    }

    void cleanup()
    {
        // The aggregators hold the user; ending the vault lets both go.
        if (m_manager) {
            m_manager->endVault();
        }
        m_manager.reset();
        m_observations.clear();
    }

    void firstLoadOpensEverythingOnceAndAnnouncesIt()
    {
        const VaultObjectId owned = m_vault->addItem(ManagerAnn, managerLoginPayload(u"zed"_qs));
        const VaultObjectId shared = m_vault->addItem(ManagerBob, managerLoginPayload(u"amy"_qs));
        m_vault->shareItem(shared, ManagerAnn, ViewPermission);

        const auto objects = await(m_manager->getAllVaultObjects());

        QCOMPARE(managerIdsOf(objects), (QList<VaultObjectId> { shared, owned }));
        // The key is asked for before the session; the session opening unwraps it once more.
        QCOMPARE(m_service->requests().constFirst().path, u"/api/get-vault-key"_qs);
        QCOMPARE(requestsTo(u"register-vault-session"_qs), 1);
        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), 1);
        QCOMPARE(m_cache->allItems(ManagerAnn).size(), 2);
        const VaultSessionId session = *m_manager->sessionId();
        QCOMPARE(sessionCache()->value(ManagerAnn), session);
        QCOMPARE(m_identities->calls.size(), 1);
        QCOMPARE(m_identities->calls[0].kind, u"saveAll"_qs);
        QCOMPARE(m_identities->calls[0].ids, managerIdsOf(objects));
        const QList<Notification> posted = takePosted();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted[0].name, VaultSessionNotifications::getAllVaultObjects.toString());
        QCOMPARE(posted[0].object.data(), m_user.get());
        QTRY_COMPARE(requestsTo(u"accept-share"_qs), 1);

        // Loaded: later calls neither download nor unwrap again, and edits need no key request.
        const int keyRequests = requestsTo(u"get-vault-key"_qs);
        QCOMPARE(managerIdsOf(await(m_manager->getAllVaultObjects())), managerIdsOf(objects));
        await(m_manager->updateVaultObjects({ objects[1] }));
        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), 1);
        QCOMPARE(requestsTo(u"get-vault-key"_qs), keyRequests);
        QCOMPARE(m_identities->calls[1].kind, u"saveAll"_qs);
    }

    void concurrentCallsShareOneOpeningAndOneDownload()
    {
        m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        auto firstSession = m_manager->requestSession();
        auto secondSession = m_manager->requestSession();
        QCOMPARE(await(std::move(firstSession)), await(std::move(secondSession)));
        QCOMPARE(requestsTo(u"open-vault-session"_qs), 1);

        auto firstLoad = m_manager->getAllVaultObjects();
        auto secondLoad = m_manager->getAllVaultObjects();
        QCOMPARE(managerIdsOf(await(std::move(firstLoad))), managerIdsOf(await(std::move(secondLoad))));
        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), 1);
        QCOMPARE(requestsTo(u"open-vault-session"_qs), 1);
    }

    // Signed out while the download was on its way (its items are then read and opened on workers):
    // nothing of the load lands, neither in the manager nor in the item cache the sign-out emptied.
    void aLoadFinishedAfterSignOutIsDropped()
    {
        m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        const QString download = u"/api/get-all-vault-objects"_qs;
        const FakeWebService::Handler serve = m_service->handler("POST", download);
        QVERIFY(serve);
        m_service->on("POST", download, [this, serve](const FakeWebService::Request& request) {
            // As the sign-out does it: the user's vault ends and the cache forgets the user.
            m_manager->endVault();
            m_cache->removeUser(ManagerAnn);
            return serve(request);
        });

        QCOMPARE(test::thrownCode<VaultSessionManagerError>([&] { await(m_manager->getAllVaultObjects()); }),
            std::optional(VaultSessionManagerErrorCode::needLogin));

        QCOMPARE(requestsTo(u"get-all-vault-objects"_qs), 1);
        QVERIFY(m_cache->allItems(ManagerAnn).isEmpty());
        QVERIFY(!m_manager->vaultObjectStore());
        QVERIFY(takePosted().isEmpty());
        QVERIFY(m_identities->calls.isEmpty());
    }

    void aSessionCachedByAnEarlierRunIsUsedWithoutAsking()
    {
        const VaultSessionId session = await(m_manager->requestSession());
        m_manager->endVault();
        const auto cachedEntry = sessionCache();
        QVERIFY(!cachedEntry->contains(ManagerAnn)); // ended: its entry went with it
        KeychainStorage<VaultSessionManager::SessionCache>(m_keychain, KeychainStorageKey::vaultSessionCache)
            .set(VaultSessionManager::SessionCache { { ManagerAnn, session } });
        m_service->clearRequests();

        m_manager = makeManager();
        QCOMPARE(m_manager->sessionId(), std::optional(session));
        QCOMPARE(await(m_manager->requestSession()), session);
        QVERIFY(m_service->requests().isEmpty());
    }

    void theSessionMapIsReadWithoutHoldingUpTheWindow()
    {
        const VaultSessionId session = await(m_manager->requestSession());
        std::optional<VaultSessionId> used;
        const auto operation = [&used](VaultSessionId sessionId) -> QCoro::Task<> {
            used = sessionId;
            co_return;
        };

        m_keychain->holdNextRead(KeychainStorageKey::vaultSessionCache.name);
        auto request = m_manager->makeRequest(operation);
        QTRY_VERIFY(m_keychain->heldThread());
        QVERIFY(m_keychain->heldThread() != QThread::currentThread());
        QVERIFY(!used);
        m_keychain->release();
        await(std::move(request));
        QCOMPARE(used, std::optional(session));

        // Signed out while the keychain answered: the request needs login and runs nothing.
        used.reset();
        m_keychain->holdNextRead(KeychainStorageKey::vaultSessionCache.name);
        auto late = m_manager->makeRequest(operation);
        QTRY_VERIFY(m_keychain->heldThread());
        m_manager->endVault();
        m_keychain->release();
        QCOMPARE(test::thrownCode<VaultSessionManagerError>([&] { await(std::move(late)); }),
            std::optional(VaultSessionManagerErrorCode::needLogin));
        QVERIFY(!used);
    }

    void anExpiredSessionIsRenewedOnceAndTheBodyRunsAgain()
    {
        const VaultObjectId id = m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        const VaultSessionId first = await(m_manager->requestSession());
        m_vault->expireSessions(ManagerAnn);
        LogStore::shared().clear();

        QVERIFY(!await(m_manager->getVaultObjectUsers(id)).users.isEmpty());

        QCOMPARE(logLines(u"Vault", LogLevel::Error).count(u"VaultSession for <private> has expired."_qs), 1);
        const VaultSessionId renewed = *m_manager->sessionId();
        QVERIFY(renewed != first);
        QCOMPARE(sessionCache()->value(ManagerAnn), renewed);
        QCOMPARE(requestsTo(u"get-vault-object-users"_qs), 2);
    }

    // Two requests sent with the same session both find it expired: one new session serves both, so
    // neither opening voids the other's challenge.
    void requestsThatFindTheSessionExpiredTogetherShareOneRenewal()
    {
        const VaultObjectId id = m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        await(m_manager->requestSession());
        m_vault->expireSessions(ManagerAnn);
        const int openings = requestsTo(u"open-vault-session"_qs);

        auto users = m_manager->getVaultObjectUsers(id);
        auto items = m_manager->getVaultObject({ id });
        QVERIFY(!await(std::move(users)).users.isEmpty());
        QCOMPARE(await(std::move(items)).size(), 1);

        QCOMPARE(requestsTo(u"register-vault-session"_qs) - openings, 1);
        QCOMPARE(requestsTo(u"open-vault-session"_qs) - openings, 1);
        QCOMPARE(m_vault->sessions(ManagerAnn), QList<VaultSessionId> { *m_manager->sessionId() });
    }

    void aSecondExpiryReachesTheCallerWithoutAThirdSession()
    {
        const VaultObjectId id = m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        await(m_manager->requestSession());
        m_vault->failNext(u"get-vault-object-users"_qs, FakeVault::UserNotLoggedIn);
        m_vault->failNext(u"get-vault-object-users"_qs, FakeVault::UserNotLoggedIn);

        QCOMPARE(test::thrownCode<SetupError>([&] { await(m_manager->getVaultObjectUsers(id)); }),
            std::optional(SetupErrorCode::userNotLoggedIn));
        QCOMPARE(requestsTo(u"get-vault-object-users"_qs), 2);
        QCOMPARE(requestsTo(u"open-vault-session"_qs), 2);
    }

    void aFailedOpeningCachesNothingAndTheNextCallOpensAgain()
    {
        m_vault->failNext(u"open-vault-session"_qs, FakeVault::InvalidRequest);
        QVERIFY_THROWS_EXCEPTION(std::exception, await(m_manager->requestSession()));
        QVERIFY(!sessionCache()->contains(ManagerAnn));
        QVERIFY(!m_manager->sessionId());

        const VaultSessionId session = await(m_manager->requestSession());
        QCOMPARE(sessionCache()->value(ManagerAnn), session);
    }

    void invalidatingRenewsTheCachedSession()
    {
        const VaultSessionId first = await(m_manager->requestSession());
        await(m_manager->invalidateSession());
        const VaultSessionId second = await(m_manager->requestSession());
        QVERIFY(second != first);
        QCOMPARE(sessionCache()->value(ManagerAnn), second);
    }

    void twoUsersKeepEachOthersSessionIds()
    {
        const VaultSessionId other { LowercaseUUID() };
        KeychainStorage<VaultSessionManager::SessionCache>(m_keychain, KeychainStorageKey::vaultSessionCache)
            .set(VaultSessionManager::SessionCache { { ManagerBob, other } });
        const VaultSessionId mine = await(m_manager->requestSession());
        QCOMPARE(*sessionCache(), (VaultSessionManager::SessionCache { { ManagerBob, other }, { ManagerAnn, mine } }));
    }

    void readingBeforeTheFirstLoadStartsNothing()
    {
        QVERIFY(m_manager->getCachedVaultObjects().isEmpty());
        QVERIFY(!m_manager->vaultObjectStore());
        QVERIFY(!m_manager->sessionId());
        QVERIFY(m_service->requests().isEmpty());
    }

    void fetchingWithoutAStoreReturnsTheItemsAndPostsNothing()
    {
        const VaultObjectId id = m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        const auto fetched = await(m_manager->getVaultObject({ id }));
        QCOMPARE(managerIdsOf(fetched), QList<VaultObjectId> { id });
        QVERIFY(takePosted().isEmpty());
        QCOMPARE(m_identities->calls.size(), 1);
        QCOMPARE(m_identities->calls[0].kind, u"save"_qs);
    }

    void creatingWithoutRetrievingChangesNothingHere()
    {
        await(m_manager->getAllVaultObjects());
        takePosted();
        m_identities->calls.clear();
        const auto item = VaultObject::make(ManagerAnn, u"new"_qs, u"secret"_qs);

        const QList<VaultObjectId> created = await(m_manager->createVaultObjects({ item }, false));

        QCOMPARE(created, QList<VaultObjectId> { item->credId() });
        QCOMPARE(m_vault->payload(item->credId(), ManagerAnn)->value("username").toString(), u"new"_qs);
        QCOMPARE(m_manager->vaultObjectStore()->count(), 0);
        QVERIFY(m_cache->allItems(ManagerAnn).isEmpty());
        QVERIFY(takePosted().isEmpty());
        QVERIFY(m_identities->calls.isEmpty());
    }

    // A bulk write's creations come back with the reload its writer asks for: the state's record of
    // each is skipped once, while a later update of the same item and an item it did not make are
    // still fetched.
    void aBulkWritesCreationsAreLeftToTheReload()
    {
        await(m_manager->getAllVaultObjects());
        const auto item = VaultObject::make(ManagerAnn, u"new"_qs, u"secret"_qs);
        const VaultSessionManager::Sealer seal = await(m_manager->sealer());
        const QList<VaultObjectId> created = await(m_manager->createSealedVaultObjects(seal({ item })));
        QCOMPARE(created, QList<VaultObjectId> { item->credId() });
        QCOMPARE(m_vault->payload(item->credId(), ManagerAnn)->value("username").toString(), u"new"_qs);
        QCOMPARE(m_manager->vaultObjectStore()->count(), 0);
        const VaultObjectId other = m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));

        VaultState state;
        state.userId = ManagerAnn;
        state.sessionId = *m_manager->sessionId();
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
        state.changedCreds = { { item->credId(), VaultState::ChangeType::created, start },
            { other, VaultState::ChangeType::created, start.addSecs(1) } };
        m_service->clearRequests();
        await(m_manager->updateVaultState(state));
        QCOMPARE(requestsTo(u"get-vault-object"_qs), 1);
        QVERIFY(!m_manager->vaultObjectStore()->vaultObject(item->credId()));
        QVERIFY(m_manager->vaultObjectStore()->vaultObject(other));

        // Skipped once only: a record of it again, or of another client's update, is fetched.
        state.changedCreds = { { item->credId(), VaultState::ChangeType::created, start.addSecs(2) } };
        await(m_manager->updateVaultState(state));
        QCOMPARE(requestsTo(u"get-vault-object"_qs), 2);
        QVERIFY(m_manager->vaultObjectStore()->vaultObject(item->credId()));
    }

    void creatingAndRetrievingFilesTheNewItems()
    {
        await(m_manager->getAllVaultObjects());
        takePosted();
        const auto item = VaultObject::make(ManagerAnn, u"new"_qs, u"secret"_qs);

        await(m_manager->createVaultObjects({ item }, true));

        QVERIFY(m_manager->vaultObjectStore()->vaultObject(item->credId()));
        QCOMPARE(m_cache->allItems(ManagerAnn).size(), 1);
        const QList<Notification> posted = takePosted();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(postedIds(posted[0]), QList<VaultObjectId> { item->credId() });
    }

    void anExpiryDuringTheFollowUpFetchDoesNotCreateTwice()
    {
        await(m_manager->getAllVaultObjects());
        m_vault->failNext(u"get-vault-object"_qs, FakeVault::UserNotLoggedIn);
        const auto item = VaultObject::make(ManagerAnn, u"new"_qs, u"secret"_qs);

        await(m_manager->createVaultObjects({ item }, true));

        QCOMPARE(requestsTo(u"create-vault-object"_qs), 1);
        QCOMPARE(requestsTo(u"get-vault-object"_qs), 2);
        QVERIFY(m_manager->vaultObjectStore()->vaultObject(item->credId()));
    }

    void updatingWithoutAStoreStillUpdatesTheCacheAndPosts()
    {
        const VaultObjectId id = m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        const auto fetched = await(m_manager->getVaultObject({ id }));
        fetched[0]->setUsername(u"renamed"_qs);
        takePosted();

        const QList<VaultObjectId> updated = await(m_manager->updateVaultObjects(fetched));

        QCOMPARE(updated, QList<VaultObjectId> { id });
        QCOMPARE(m_vault->payload(id, ManagerAnn)->value("username").toString(), u"renamed"_qs);
        QCOMPARE(m_cache->allItems(ManagerAnn).size(), 1);
        QCOMPARE(m_cache->allItems(ManagerAnn)[0].username, u"renamed"_qs);
        const QList<Notification> posted = takePosted();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(postedIds(posted[0]), QList<VaultObjectId> { id });
        QCOMPARE(m_identities->calls.constLast().kind, u"save"_qs);
    }

    void deletingRemovesOnlyWhatTheServiceConfirmed()
    {
        const VaultObjectId mine = m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        const VaultObjectId bobs = m_vault->addItem(ManagerBob, managerLoginPayload(u"bob"_qs));
        m_vault->shareItem(bobs, ManagerAnn, ViewPermission);
        const auto objects = await(m_manager->getAllVaultObjects());
        takePosted();

        const QList<VaultObjectId> deleted = await(m_manager->deleteVaultObjects(objects));

        QCOMPARE(deleted, QList<VaultObjectId> { mine });
        QVERIFY(!m_manager->vaultObjectStore()->vaultObject(mine));
        QVERIFY(m_manager->vaultObjectStore()->vaultObject(bobs));
        QCOMPARE(m_identities->calls.constLast().kind, u"remove"_qs);
        QCOMPARE(m_identities->calls.constLast().ids, QList<VaultObjectId> { mine });
        const QList<Notification> posted = takePosted();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(postedIds(posted[0]), QList<VaultObjectId> { mine });
    }

    void removingAShareWithoutAStoreStillPosts()
    {
        const VaultObjectId bobs = m_vault->addItem(ManagerBob, managerLoginPayload(u"bob"_qs));
        m_vault->shareItem(bobs, ManagerAnn, ViewPermission);
        const auto fetched = await(m_manager->getVaultObject({ bobs }));
        takePosted();

        await(m_manager->removeShare(fetched[0]));

        QCOMPARE(requestsTo(u"drop-vault-object"_qs), 1);
        QVERIFY(!m_vault->payload(bobs, ManagerAnn));
        const QList<Notification> posted = takePosted();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(postedIds(posted[0]), QList<VaultObjectId> { bobs });
    }

    void sharingSendsTheItemKeyEncryptedToTheRecipient()
    {
        m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        const auto objects = await(m_manager->getAllVaultObjects());

        await(m_manager->shareVault(
            objects[0], ManagerBob, VaultUser::PermissionOptions(ViewPermission), u"Bob@Example.com"_qs));

        const QJsonObject body = m_service->requestsTo(u"/api/share-vault-object"_qs).constFirst().json();
        QCOMPARE(body.value("recipientId").toString(), ManagerBob.uuidString());
        QCOMPARE(body.value("token").toString(), m_manager->sessionId()->uuidString());
        QVERIFY(!body.value("objKey").toObject().value("rsa").toString().isEmpty());
        QCOMPARE(m_vault->payload(objects[0]->credId(), ManagerBob)->value("username").toString(), u"ann"_qs);
    }

    void aShareThatGivesAccessNeedsTheServicesSignature_data()
    {
        QTest::addColumn<FakeVault::KeySignature>("signature");
        QTest::addColumn<bool>("withServiceKey");
        QTest::addColumn<quint32>("permission");
        QTest::addColumn<QString>("failure");

        QTest::newRow("signed") << FakeVault::KeySignature::Signed << true << ViewPermission << QString();
        QTest::newRow("no signature") << FakeVault::KeySignature::None << true << ViewPermission
                                      << u"No signed key found"_qs;
        QTest::newRow("signature over another e-mail")
            << FakeVault::KeySignature::Wrong << true << ViewPermission << u"Failed to verify key"_qs;
        QTest::newRow("no service key: fails closed")
            << FakeVault::KeySignature::Signed << false << ViewPermission << u"Failed to verify key"_qs;
        QTest::newRow("removal needs no signature") << FakeVault::KeySignature::None << false << 0u << QString();
    }

    void aShareThatGivesAccessNeedsTheServicesSignature()
    {
        QFETCH(FakeVault::KeySignature, signature);
        QFETCH(bool, withServiceKey);
        QFETCH(quint32, permission);
        QFETCH(QString, failure);
        m_vault->setKeySignature(ManagerBob, signature);
        if (!withServiceKey) {
            m_serviceKey.reset();
        }
        m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        const auto objects = await(m_manager->getAllVaultObjects());

        QString thrown;
        try {
            await(m_manager->shareVault(
                objects[0], ManagerBob, VaultUser::PermissionOptions(permission), u"bob@example.com"_qs));
        } catch (const SignedKeyError& error) {
            thrown = error.userMessage();
        }

        QCOMPARE(thrown, failure);
        QCOMPARE(requestsTo(u"share-vault-object"_qs), failure.isEmpty() ? 1 : 0);
    }

    void aRemovalWrapsNoItemKeyToAnUncheckedKey()
    {
        // A hostile service hands out a key of its own, unsigned, and accepts whatever it is sent.
        const PEM::KeyPair attacker = test::fixtureKeyPair();
        m_vault->failNext(u"get-vault-public-key"_qs,
            FakeWebService::Response::envelope(
                FakeVault::Success, { { "rsaPublicKey", attacker.publicKey.rawValue() } }));
        m_vault->failNext(u"share-vault-object"_qs, FakeWebService::Response::envelope(FakeVault::Success));
        m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        const auto objects = await(m_manager->getAllVaultObjects());

        await(
            m_manager->shareVault(objects[0], ManagerBob, VaultUser::PermissionOptions::dunked, u"bob@example.com"_qs));

        const QList<FakeWebService::Request> sent = m_service->requestsTo(u"/api/share-vault-object"_qs);
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = sent[0].json();
        QCOMPARE(body.value("permission").toInteger(-1), 0);
        QCOMPARE(body.value("recipientId").toString(), ManagerBob.uuidString());
        const QString rsa = body.value("objKey").toObject().value("rsa").toString();
        const AESKey opened
            = PEM::decrypt(attacker.privateKey, Encrypted<AESKey>(QByteArray::fromBase64(rsa.toLatin1())));
        const AESKey& itemKey = objects[0]->aesKey();
        QCOMPARE(opened.rawValue().size(), itemKey.rawValue().size());
        QVERIFY(opened.rawValue() != itemKey.rawValue());
    }

    void twoFactorPin()
    {
        QVERIFY(!await(m_manager->getTwoFactorStatus()));
        m_vault->failNext(u"2fa/enabled"_qs, FakeVault::InvalidPin);
        QCOMPARE(test::thrownCode<TwoFactorError>([&] { await(m_manager->getTwoFactorStatus()); }),
            std::optional(TwoFactorErrorCode::invalidPin));
        QCOMPARE(test::thrownCode<TwoFactorError>([&] { await(m_manager->confirmPin(u"1234"_qs)); }),
            std::optional(TwoFactorErrorCode::noPinSet));
        await(m_manager->setTwoFactorPIN(u"password"_qs, u"1234"_qs));
        QVERIFY(await(m_manager->getTwoFactorStatus()));
        await(m_manager->confirmPin(u"1234"_qs));
        QCOMPARE(test::thrownCode<TwoFactorError>([&] { await(m_manager->confirmPin(u"9999"_qs)); }),
            std::optional(TwoFactorErrorCode::invalidPin));

        // The PIN requests know only their own codes; an expired session still renews, as for items.
        const VaultSessionId first = *m_manager->sessionId();
        m_vault->expireSessions(ManagerAnn);
        await(m_manager->confirmPin(u"1234"_qs));
        QVERIFY(*m_manager->sessionId() != first);
        QCOMPARE(requestsTo(u"2fa/check"_qs), 5); // three above, then the expired one and its retry
    }

    void aReloadKeepsTheUsersListsAndAFailedOneKeepsTheOldStore()
    {
        const VaultObjectId id = m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        await(m_manager->getAllVaultObjects());
        const auto old = m_manager->vaultObjectStore();
        const QList<VaultUser> users = await(m_manager->getVaultObjectUsers(id)).users;
        QVERIFY(!users.isEmpty());
        old->vaultObject(id)->setUsers(users);

        m_vault->failNext(u"get-all-vault-objects"_qs, FakeVault::InvalidRequest);
        QVERIFY_THROWS_EXCEPTION(std::exception, await(m_manager->reloadAllVaultObject()));
        QCOMPARE(m_manager->vaultObjectStore(), old);

        await(m_manager->reloadAllVaultObject());
        const auto reloaded = m_manager->vaultObjectStore();
        QVERIFY(reloaded != old);
        QCOMPARE(reloaded->vaultObject(id)->users(), users);
    }

    // Two reloads in a row whose downloads come back in the other order: what the older one brought
    // is stale, so neither the AutoFill identities nor its caller are left with it.
    void anOlderReloadFinishingLastLeavesTheNewerItems()
    {
        const VaultObjectId first = m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        await(m_manager->getAllVaultObjects());
        const QString download = u"/api/get-all-vault-objects"_qs;
        const FakeWebService::Handler serve = m_service->handler("POST", download);
        QVERIFY(serve);
        int served = 0;
        m_service->on("POST", download, [&served, serve](const FakeWebService::Request& request) {
            const FakeWebService::Response response = serve(request);
            return ++served == 1 ? response.delayedBy(1500) : response;
        });

        auto older = m_manager->reloadAllVaultObject();
        QTRY_COMPARE(served, 1);
        const VaultObjectId second = m_vault->addItem(ManagerAnn, managerLoginPayload(u"bob"_qs));
        auto newer = m_manager->reloadAllVaultObject();
        const QList<VaultObjectId> both { first, second };
        QCOMPARE(managerIdsOf(await(std::move(newer))), both);

        QCOMPARE(managerIdsOf(await(std::move(older))), both);
        QCOMPARE(managerIdsOf(m_manager->vaultObjectStore()->sortedCachedObjects()), both);
        QCOMPARE(m_identities->calls.constLast().kind, u"saveAll"_qs);
        QCOMPARE(m_identities->calls.constLast().ids, both);
    }

    void applyingVaultState_data()
    {
        using Type = VaultState::ChangeType;
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<Type>>("changes");
        QTest::addColumn<int>("fetches");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<int>("userPosts");

        QTest::newRow("created then deleted, stored")
            << u"owned"_qs << QList<Type> { Type::created, Type::deleted } << 0 << false
            << u"Vault state: 0 updated, 1 deleted, 0 dropped"_qs << 0;
        QTest::newRow("deleted then created, stored")
            << u"owned"_qs << QList<Type> { Type::deleted, Type::created } << 1 << true
            << u"Vault state: 1 updated, 0 deleted, 0 dropped"_qs << 0;
        QTest::newRow("deleted then unknown, stored")
            << u"owned"_qs << QList<Type> { Type::deleted, Type::unknown } << 1 << false
            << u"Vault state: 1 updated, 1 deleted, 0 dropped"_qs << 0;
        QTest::newRow("deleted then unknown, not stored")
            << u"unstored"_qs << QList<Type> { Type::deleted, Type::unknown } << 1 << true
            << u"Vault state: 1 updated, 0 deleted, 0 dropped"_qs << 0;
        QTest::newRow("dropped, owned") << u"owned"_qs << QList<Type> { Type::dropped } << 0 << true << QString() << 0;
        QTest::newRow("deleted, owned") << u"owned"_qs << QList<Type> { Type::deleted } << 0 << false
                                        << u"Vault state: 0 updated, 1 deleted, 0 dropped"_qs << 0;
        QTest::newRow("dropped, shared with the user") << u"shared"_qs << QList<Type> { Type::dropped } << 0 << false
                                                       << u"Vault state: 0 updated, 1 deleted, 0 dropped"_qs << 0;
        QTest::newRow("shared, owned") << u"owned"_qs << QList<Type> { Type::shared } << 0 << true << QString() << 1;
        QTest::newRow("shared, shared with the user") << u"shared"_qs << QList<Type> { Type::shared } << 1 << true
                                                      << u"Vault state: 1 updated, 0 deleted, 0 dropped"_qs << 1;
        QTest::newRow("updated, gone from the service") << u"gone"_qs << QList<Type> { Type::updated } << 1 << false
                                                        << u"Vault state: 1 updated, 0 deleted, 1 dropped"_qs << 0;
        QTest::newRow("updated, arrives unreadable") << u"unreadable"_qs << QList<Type> { Type::updated } << 1 << true
                                                     << u"Vault state: 1 updated, 0 deleted, 0 dropped"_qs << 0;
    }

    void applyingVaultState()
    {
        QFETCH(QString, target);
        QFETCH(QList<VaultState::ChangeType>, changes);
        QFETCH(int, fetches);
        QFETCH(bool, kept);
        QFETCH(QString, logLine);
        QFETCH(int, userPosts);

        VaultObjectId id;
        if (target == u"shared"_qs) {
            id = m_vault->addItem(ManagerBob, managerLoginPayload(u"bob"_qs));
            m_vault->shareItem(id, ManagerAnn, ViewPermission);
        } else if (target != u"unstored"_qs) {
            id = m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        }
        await(m_manager->getAllVaultObjects());
        if (target == u"unstored"_qs) {
            id = m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        } else if (target == u"gone"_qs) {
            m_vault->deleteByAnotherClient(id);
        } else if (target == u"unreadable"_qs) {
            // The element names the item but does not decode: the item is still in the vault.
            const QJsonObject element { { u"credId"_qs, id.uuidString() }, { u"users"_qs, QJsonValue::Null } };
            m_vault->failNext(u"get-vault-object"_qs,
                FakeWebService::Response::envelope(0, { { u"vaultData"_qs, QJsonArray { element } } }));
        }
        VaultState state;
        state.userId = ManagerAnn;
        state.sessionId = *m_manager->sessionId();
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
        for (qsizetype i = 0; i < changes.size(); ++i) {
            state.changedCreds.append({ id, changes[i], start.addSecs(i) });
        }
        m_service->clearRequests();
        takePosted();
        LogStore::shared().clear();

        await(m_manager->updateVaultState(state));

        QCOMPARE(requestsTo(u"get-vault-object"_qs), fetches);
        QCOMPARE(bool(m_manager->vaultObjectStore()->vaultObject(id)), kept);
        const QStringList lines = logLines(u"Vault", LogLevel::Info).filter(u"Vault state:"_qs);
        QCOMPARE(lines, logLine.isEmpty() ? QStringList() : QStringList { logLine });
        int updates = 0;
        int users = 0;
        for (const Notification& notification : takePosted()) {
            if (notification.name == VaultSessionNotifications::updateVaultObjectUsers.toString()) {
                ++users;
                QCOMPARE(notification.userInfo.keys(), QStringList { id.uuidString() });
            } else if (notification.name == VaultSessionNotifications::updateVaultObjects.toString()) {
                ++updates;
                QVERIFY(postedIds(notification).contains(id));
            }
        }
        QCOMPARE(users, userPosts);
        // The fetch announces what it asked for; the state's own announcement follows when it logged.
        QCOMPARE(updates, (fetches > 0 ? 1 : 0) + (logLine.isEmpty() ? 0 : 1));
    }

    void applyingVaultStateWithoutItemsAsksNothing()
    {
        const VaultObjectId id = m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        VaultState state;
        state.userId = ManagerAnn;
        state.changedCreds.append({ id, VaultState::ChangeType::updated, QDateTime::currentDateTimeUtc() });

        await(m_manager->updateVaultState(state));

        QVERIFY(m_service->requests().isEmpty());
        QVERIFY(takePosted().isEmpty());
    }

    void anEndedVaultNeedsLoginAndForgetsItsSession()
    {
        m_vault->addItem(ManagerAnn, managerLoginPayload(u"ann"_qs));
        // A screen that still holds an item sees its secrets overwritten in the buffers it had.
        const std::shared_ptr<VaultObject> held = await(m_manager->getAllVaultObjects()).constFirst();
        const QByteArray& key = held->aesKey().rawValue();
        const QString& password = held->password();
        const qsizetype keySize = key.size();
        QVERIFY(keySize > 0 && key != QByteArray(keySize, '\0'));
        QCOMPARE(password, u"pw"_qs);
        m_service->clearRequests();

        m_manager->endVault();

        QCOMPARE(key, QByteArray(keySize, '\0'));
        QCOMPARE(password, QString(2, QChar(0)));
        QVERIFY(!m_manager->vaultObjectStore());
        QVERIFY(!m_manager->sessionId());
        QVERIFY(!sessionCache()->contains(ManagerAnn));
        QCOMPARE(test::thrownCode<VaultSessionManagerError>([&] { await(m_manager->getAllVaultObjects()); }),
            std::optional(VaultSessionManagerErrorCode::needLogin));
        QVERIFY(m_service->requests().isEmpty());
        // Nothing else holds the user now.
        const std::weak_ptr<User> user = m_user;
        m_user.reset();
        QVERIFY(user.expired());
    }
};

QTEST_GUILESS_MAIN(TestVaultSessionManager)
#include "TestVaultSessionManager.moc"
