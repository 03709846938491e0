#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QMap>
#include <QPromise>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/Account/VaultSessionManagerProtocol.h"
#include "core/Crypto/PEM.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/KeychainStorage.h"
#include "core/Foundation/VaultSessionRequesting.h"
#include "core/Vault/VaultState.h"
#include "core/Vault/VaultUser.h"
#include "core/VaultSessions/BulkWriteCreations.h"
#include "core/VaultSessions/ShareKeyWrapping.h"
#include "core/VaultSessions/VaultLoadSettling.h"
#include "core/VaultSessions/VaultSessionIdCache.h"
#include "core/VaultWeb/VaultRequests.h"
#include "core/VaultWeb/VaultWebMessages.h"

namespace quillmar {

class DecryptedVaultKey;
class LocalLockId;
class NetworkingClient;
class NotificationCenter;
class SignedKeyCheck;
class TwoFactorWebProtocol;
class User;
class UserStore;
class VaultKeyAggregator;
class VaultObject;
class VaultObjectAggregator;
class VaultObjectCache;
class VaultObjectStore;
class VaultSessionAggregator;
class VaultStateManagerSession;
class VaultWebProtocol;
struct ShareVaultObjectRequest;

namespace platform {
class Keychain;
} // namespace platform

// One user's live vault: the session with the web service, the vault key, and the decrypted items,
// each loaded once and shared by every caller; every change made through the web service is carried
// into the item store, the item cache, the AutoFill identities and the notifications. Screens, the
// browser bridge, the importers and the vault polling all come through here. Lives on the main
// thread; the user owns it and it holds the user weakly. Once the user's vault has ended (sign-out)
// or the user is gone, every operation fails with VaultSessionManagerError `needLogin`.
class VaultSessionManager : public VaultSessionManagerProtocol,
                            public VaultSessionRequesting,
                            public std::enable_shared_from_this<VaultSessionManager> {
public:
    using SessionCache = VaultSessionIdCache::SessionCache;
    using Objects = QList<std::shared_ptr<VaultObject>>;

    // Where the AutoFill identities of the items go: all of them after a full load (replacing on the
    // process's first, adding after), the fetched or edited ones, and the deleted ones.
    class IdentitySink {
    public:
        virtual ~IdentitySink() = default;
        virtual void saveAllIdentities(const Objects& objects) = 0;
        virtual void saveIdentities(const Objects& objects) = 0;
        virtual void removeIdentities(const Objects& objects) = 0;
    };

    struct Dependencies {
        std::shared_ptr<VaultWebProtocol> web;
        std::shared_ptr<TwoFactorWebProtocol> twoFactor;
        // Sends the requests that are records of their own (sharing).
        std::shared_ptr<NetworkingClient> networkClient;
        std::shared_ptr<VaultObjectCache> vaultObjectCache;
        std::shared_ptr<platform::Keychain> keychain;
        std::shared_ptr<LocalLockId> localLockId;
        // The store that holds the user, and so this manager: not owned, or neither would ever go.
        std::weak_ptr<UserStore> userStore;
        // Vouches for recipients' public keys before an item key is encrypted to them; none: every
        // share that gives access fails closed (stopping a share still works).
        std::shared_ptr<SignedKeyCheck> signedKeys;
        // None: the items are handed to nobody.
        std::shared_ptr<IdentitySink> identities;
        // The default centre when none is given.
        NotificationCenter* notifications = nullptr;
    };

    // Makes no network call; stores an empty session map when the keychain has none.
    VaultSessionManager(const std::shared_ptr<User>& user, Dependencies dependencies);
    ~VaultSessionManager() override;

    // The user's cached session id, else the one held since this run opened it; nothing else.
    virtual std::optional<VaultSessionId> sessionId() const;
    // The same, with the keychain read on a worker thread. A double that scripts the session id
    // replaces both.
    virtual QCoro::Task<std::optional<VaultSessionId>> readSessionId();
    // The loaded items; null before the first full load. Starts nothing.
    virtual std::shared_ptr<VaultObjectStore> vaultObjectStore() const;

    // The cached session id without asking the service; else a new session, opened once for all
    // concurrent callers and cached under the user's id.
    virtual QCoro::Task<VaultSessionId> requestSession();
    // Forgets the cached id and opens a new session.
    virtual QCoro::Task<VaultSessionId> resetSession();
    // Same as `resetSession()`, without handing out the id.
    virtual QCoro::Task<> invalidateSession();

    // Every item, sorted by title; downloaded once per store.
    QCoro::Task<Objects> getAllVaultObjects() override;
    // The loaded items, sorted; empty before the first full load. Never loads.
    virtual Objects getCachedVaultObjects() const;
    // Whether the items are being loaded, or a bulk write runs that loads them anew once it is done:
    // the store held now lacks, or is about to give way to, what was just written.
    bool loadsVaultObjects() const;
    // The loaded items once the loads and bulk writes running now are done; null when none were ever
    // loaded and none is loading (this starts no load). Throws what the load it waited for threw: the
    // items from before a write are never handed out for those after it.
    virtual QCoro::Task<std::shared_ptr<VaultObjectStore>> settledVaultObjectStore();
    // Downloads every item anew; the items keep the users lists the old store had. When the download
    // fails the old store stays.
    virtual QCoro::Task<Objects> reloadAllVaultObject();
    // After the session was renewed: the items as the service holds them since. A full download
    // requested under the session held now (one a screen started once the session opened) already
    // reads them, and is joined or taken as it is; otherwise as `reloadAllVaultObject()`.
    virtual QCoro::Task<Objects> reloadForCurrentSession();
    // Fetches the given items; with a store loaded, files them and announces the given ids.
    virtual QCoro::Task<Objects> getVaultObject(QList<VaultObjectId> objectIds);
    virtual QCoro::Task<GetVaultObjectUsersResponse> getVaultObjectUsers(VaultObjectId objectId);
    // The new items' ids. With `retrieveNewObjects` they are fetched afterwards, outside the renewed
    // request, so an expired session never creates them twice.
    virtual QCoro::Task<QList<VaultObjectId>> createVaultObjects(Objects objects, bool retrieveNewObjects);
    virtual QCoro::Task<QList<VaultObjectId>> updateVaultObjects(Objects objects);
    // For a bulk write that makes and seals its items off the main thread (an import): seals items
    // with the user's vault key; callable on any thread.
    using Sealer = std::function<QList<RawVaultObject>(const Objects&)>;
    virtual QCoro::Task<Sealer> sealer();
    // Creates items sealed by `sealer()` and hands back the new ids. The store is not told: the writer
    // reloads the vault once it is done, so the change records the service reports for these
    // creations are not downloaded item by item meanwhile. The writer ends that with `endBulkWrite`.
    virtual QCoro::Task<QList<VaultObjectId>> createSealedVaultObjects(QList<RawVaultObject> sealed);
    // Before a bulk write that may repeat an earlier one: the items of creations whose answer never
    // came (a time-out, a dropped connection; the service may have stored them all the same) are
    // looked up at the service, and those it holds are filed in the store and announced, so that the
    // writer counts them rather than making them again. Does nothing when every creation was answered
    // or no items are loaded (a full load reads them from the service anyway).
    virtual QCoro::Task<> settleUnansweredCreations();
    // Ends a bulk write that made the items `created` (ids `createSealedVaultObjects` handed back).
    // `reloaded`: the writer's reload went through, so the items are in the store; the creation
    // records already skipped are forgotten and those still to come are skipped. Otherwise (the write
    // failed part-way, or its reload did) the items reach the store as other clients' changes do:
    // their records are no longer skipped, and those already skipped go with the next state applied.
    void endBulkWrite(const QList<VaultObjectId>& created, bool reloaded);
    // Ends a bulk write that failed part-way, before any reload: `made` are its items the service
    // confirmed it created. They are filed in the store at once, handed to the identities and
    // announced, so that the list and a write tried again count them before the vault's changes
    // report them; those changes then bring the service's copies in their place, as after
    // `endBulkWrite(ids, false)`.
    void endFailedBulkWrite(const Objects& made);
    // Whether creation records set aside by an earlier state wait for the next one, even a state that
    // brings nothing new.
    bool holdsReleasedChanges() const { return m_creations.holdsReleased(); }
    // Removes, and announces, the ids the service confirmed.
    virtual QCoro::Task<QList<VaultObjectId>> deleteVaultObjects(Objects objects);
    // Brings the loaded items in line with the changes the web service reported for the user's
    // session: fetches the changed items, removes the deleted and dropped ones (never an item the user
    // owns for a drop), and announces both, together with the creation records an ended bulk write
    // released. Does nothing while no items are loaded.
    virtual QCoro::Task<> updateVaultState(VaultState state);
    // Shares at `permission` with the account `recipientId`, whose e-mail the caller holds: a share
    // that gives access wraps the item key only to a public key the service signed for that id and
    // e-mail (`SignedKeyError` otherwise); permission `dunked` revokes and always goes through, and
    // wraps a random key in place of the item key, since the key it goes to is unchecked.
    virtual QCoro::Task<> shareVault(std::shared_ptr<VaultObject> object, UserId recipientId,
        VaultUser::PermissionOptions permission, QString recipientEmail);
    virtual QCoro::Task<> removeShare(std::shared_ptr<VaultObject> object);
    // Opens items the service handed out under `sessionId` (not filed in the store).
    virtual QCoro::Task<Objects> decodeVaultRawObjects(QList<RawVaultObject> rawObjects, VaultSessionId sessionId);

    QCoro::Task<bool> getTwoFactorStatus() override;
    QCoro::Task<> confirmPin(QString pin) override;
    QCoro::Task<> setTwoFactorPIN(QString password, QString newPin) override;

    // Runs `operation` with the user's session; an expired session is renewed once and the operation
    // run once more.
    QCoro::Task<> makeRequest(Operation operation) override;

    // The same with a result.
    template <typename T> QCoro::Task<T> makeRequestReturning(std::function<QCoro::Task<T>(VaultSessionId)> body)
    {
        auto result = std::make_shared<std::optional<T>>();
        auto request = makeRequest([body = std::move(body), result](
                                       VaultSessionId sessionId) { return storeResult<T>(body, sessionId, result); });
        co_await request;
        T value = std::move(**result);
        co_return value;
    }

    // This manager as the vault polling uses it.
    std::shared_ptr<VaultStateManagerSession> pollingSession();

    // Ends the user's vault at sign-out: the session, key and item loads are dropped (keys wiped),
    // the user's entry in the shared session map goes, and every later operation fails `needLogin`.
    void endVault();
    // The sign-out clean-up for `user`, whether or not a manager was ever made for it.
    static void endVaultOf(User& user, const std::shared_ptr<platform::Keychain>& keychain);
    // Removes the user's entry from the session map that every user's manager shares.
    static void forgetCachedSession(const std::shared_ptr<platform::Keychain>& keychain, const UserId& userId);

protected:
    // For doubles that answer without a web service.
    struct NoServices { };
    VaultSessionManager(const std::shared_ptr<User>& user, NoServices);

    // The recipient's vault public key for a share; with `check`, only once the service's signature
    // over it, the id and the e-mail has passed.
    virtual QCoro::Task<PEM::PublicKey> recipientPublicKey(UserId recipientId, QString email, bool check);

    // The user while the vault is live; throws `needLogin` once it has ended or the user is gone.
    std::shared_ptr<User> requireUser() const;
    void post(QStringView name, const QVariantMap& userInfo = {}) const;
    void postUpdated(const QList<VaultObjectId>& ids) const;
    IdentitySink* identities() const { return m_dependencies.identities.get(); }

private:
    template <typename T>
    static QCoro::Task<> storeResult(std::function<QCoro::Task<T>(VaultSessionId)> body, VaultSessionId sessionId,
        std::shared_ptr<std::optional<T>> result)
    {
        auto running = body(sessionId);
        *result = co_await running;
    }

    static QCoro::Task<> shareWith(std::shared_ptr<NetworkingClient> client, ShareVaultObjectRequest request);
    struct Fetched {
        Objects objects;
        // Every id the answer carried, including items that arrived but did not open.
        QList<VaultObjectId> carriedIds;
    };
    // Fetches the items and hands them to the identities; with a store, files them and announces
    // `objectIds`, and the objects are those the store now holds.
    QCoro::Task<Fetched> fetchVaultObjects(QList<VaultObjectId> objectIds);
    // `updateVaultState` once the creation records of bulk writes are sorted out.
    QCoro::Task<> applyVaultState(VaultState state);
    QCoro::Task<DecryptedVaultKey> vaultKey();
    static QList<RawVaultObject> seal(const Objects& objects, const DecryptedVaultKey& key);
    std::optional<VaultSessionId> cachedSessionId(const UserId& userId) const;
    // The user while the vault lives and may hold a session; null once it ended.
    std::shared_ptr<User> sessionHolder() const;
    // `cached`, else the session this run opened.
    std::optional<VaultSessionId> cachedOrOpened(const std::optional<VaultSessionId>& cached) const;
    QCoro::Task<std::optional<VaultSessionId>> readCachedSessionId(UserId userId) const;
    void cacheSessionId(const UserId& userId, const std::optional<VaultSessionId>& sessionId);
    // Starts or finishes `m_settling` as reloads and bulk writes begin and end.
    void followSettling();

    std::weak_ptr<User> m_user;
    Dependencies m_dependencies;
    // None for a double without services.
    std::optional<VaultSessionIdCache> m_sessionCache;
    bool m_ended = false;
    std::unique_ptr<VaultSessionAggregator> m_sessions;
    std::unique_ptr<VaultKeyAggregator> m_keys;
    std::unique_ptr<VaultObjectAggregator> m_objects;
    BulkWriteCreations m_creations;
    VaultLoadSettling m_settling;
    ShareKeyWrapping m_shareKeys;
};

} // namespace quillmar
