#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <QList>

#include <qcoro/qcorotask.h>

#include "core/Account/RequestAggregator.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/VaultSessions/DecryptedVaultKey.h"
#include "core/VaultWeb/RawVaultObject.h"

class QThread;

namespace quillmar {

class User;
class VaultObject;
class VaultObjectCache;
class VaultObjectStore;
class VaultWebProtocol;

// Downloads a user's vault items and opens them with the session's vault key. Items shared with the
// user and not yet accepted are opened at once and accepted with the service in the background, so
// the next download finds them sealed under the user's own key. One per session manager, used on the
// main thread; concurrent full downloads share one through `aggregator()`. A full download is read,
// opened and filed on worker threads: the main thread only receives the finished store.
class VaultObjectAggregator {
public:
    VaultObjectAggregator(std::shared_ptr<User> user, std::shared_ptr<VaultWebProtocol> web,
        std::shared_ptr<VaultObjectCache> vaultObjectCache);

    // Keeps the session and key for the full download and loads it once for every caller that asks
    // while no store is held. A load that finishes after this aggregator is gone (the vault ended:
    // signed out) hands over nothing and leaves the item cache alone: its items are wiped and it
    // fails with VaultSessionManagerError `needLogin`.
    QCoro::Task<std::shared_ptr<VaultObjectStore>> request(VaultSessionId sessionId, DecryptedVaultKey vaultKey);
    // Downloads and opens every item of the session kept by `request`. Throws std::logic_error when
    // no session was given, VaultSessionManagerError `noKey` without a vault key, the first item's
    // error when items arrived and none of them opened, and the service's errors unchanged.
    QCoro::Task<std::shared_ptr<VaultObjectStore>> getAllVaultObjects();
    QCoro::Task<QList<std::shared_ptr<VaultObject>>> getVaultObjects(
        VaultSessionId sessionId, QList<VaultObjectId> objectIds);
    // The opened items and the ids of every item the answer carried, opened or not: an item that
    // arrived but does not open is still in the vault, only unreadable here.
    struct FetchedObjects {
        QList<std::shared_ptr<VaultObject>> objects;
        QList<VaultObjectId> carriedIds;
    };
    // `vaultKey`, when given, opens them in place of the key kept by `request`, which a fetch before
    // the first full download does not have.
    QCoro::Task<FetchedObjects> fetchVaultObjects(VaultSessionId sessionId, QList<VaultObjectId> objectIds,
        std::optional<DecryptedVaultKey> vaultKey = std::nullopt);
    // The items that open, in the given order; a payload that is no JSON object is left out quietly,
    // an item that does not open is left out with an error line.
    // `vaultKey`, when given, opens them in place of the kept key.
    QList<std::shared_ptr<VaultObject>> decodeVaultRawObjects(const QList<RawVaultObject>& rawObjects,
        const VaultSessionId& sessionId, std::optional<DecryptedVaultKey> vaultKey = std::nullopt);
    // Null when the payload is no JSON object; throws when the key or payload does not open.
    std::shared_ptr<VaultObject> decryptVaultObject(const RawVaultObject& rawObject, const VaultSessionId& sessionId);

    RequestAggregator<std::shared_ptr<VaultObjectStore>>& aggregator() { return m_aggregator; }
    // The session the latest full download was requested with, while it runs and once it brought
    // the store the aggregator holds; none before the first and after one that failed.
    const std::optional<VaultSessionId>& loadSessionId() const { return m_loadSessionId; }

private:
    // `getAllVaultObjects` as the aggregator's load, noting the session it is requested with.
    QCoro::Task<std::shared_ptr<VaultObjectStore>> loadAll();
    struct Decoded {
        QList<std::shared_ptr<VaultObject>> objects;
        qsizetype failures = 0;
        std::exception_ptr firstFailure;
        // Shares opened under the user's own key, for the service to keep so (`acceptShares`).
        QList<RawVaultObject> accepted;
    };
    // What a download needs after its request is held by the download itself: the aggregator may go
    // away while a load still runs for those waiting on it.
    struct Context {
        std::shared_ptr<User> user;
        std::shared_ptr<VaultWebProtocol> web;
        std::optional<DecryptedVaultKey> vaultKey;
    };
    Context context() const { return { m_user, m_web, m_vaultKey }; }
    // Opens the items on the worker pool and on this thread, which need not be `home`; the items are
    // handed to `home`. Starts no request.
    static Decoded decode(const Context& context, const QList<RawVaultObject>& rawObjects, QThread* home);
    // Tells the service of the shares `decode` accepted, in the background. On the main thread.
    static void acceptShares(const Context& context, const VaultSessionId& sessionId, QList<RawVaultObject> accepted);
    // One item opened on the worker pool: `done` when it was tried there, with the item (null when
    // its payload is no JSON object) or what kept it closed.
    struct OpenedItem {
        bool done = false;
        std::shared_ptr<VaultObject> object;
        std::exception_ptr failure;
    };
    struct OpenedSlice {
        qsizetype begin = 0;
        qsizetype end = 0;
        std::vector<OpenedItem> items;
    };
    static constexpr qsizetype MinimumSliceItems = 256;
    // The items of `rawObjects` sealed under the user's own key, opened on the worker pool, in
    // consecutive slices that cover the list.
    static std::vector<OpenedSlice> openInSlices(
        const Context& context, const QList<RawVaultObject>& rawObjects, QThread* home);
    // A share not accepted yet is re-sealed under the user's key and added to `accepted`.
    static std::shared_ptr<VaultObject> decrypt(const Context& context, const RawVaultObject& rawObject,
        RawVaultObject::Opener& opener, QList<RawVaultObject>& accepted);
    static QCoro::Task<> acceptShare(std::shared_ptr<User> user, std::shared_ptr<VaultWebProtocol> web,
        VaultSessionId sessionId, RawVaultObject accepted);

    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultWebProtocol> m_web;
    std::shared_ptr<VaultObjectCache> m_vaultObjectCache;
    std::optional<VaultSessionId> m_sessionId;
    std::optional<DecryptedVaultKey> m_vaultKey;
    std::optional<VaultSessionId> m_loadSessionId;
    RequestAggregator<std::shared_ptr<VaultObjectStore>> m_aggregator;
    // Held by this aggregator alone: a running load sees by it whether the aggregator is still there.
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

} // namespace quillmar
