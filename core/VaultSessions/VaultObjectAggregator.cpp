#include "core/VaultSessions/VaultObjectAggregator.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include "base/QMLogger.h"
#include "base/WorkerPool.h"
#include "core/Account/User.h"
#include "core/Foundation/DetachedTask.h"
#include "core/Foundation/FreeMemory.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManagerError.h"
#include "core/VaultWeb/RawVaultObject.h"
#include "core/VaultWeb/VaultWebMessages.h"
#include "core/VaultWeb/VaultWebProtocol.h"

namespace quillmar {

namespace {

QString vaultObjectAggregatorUsersText(const QList<VaultUser>& users)
{
    QStringList texts;
    for (const VaultUser& user : users) {
        texts.append(user.description());
    }
    return u"["_qs + texts.join(u", "_qs) + u"]"_qs;
}

} // namespace

VaultObjectAggregator::VaultObjectAggregator(std::shared_ptr<User> user, std::shared_ptr<VaultWebProtocol> web,
    std::shared_ptr<VaultObjectCache> vaultObjectCache)
    : m_user(std::move(user))
    , m_web(std::move(web))
    , m_vaultObjectCache(std::move(vaultObjectCache))
{
}

QCoro::Task<std::shared_ptr<VaultObjectStore>> VaultObjectAggregator::request(
    VaultSessionId sessionId, DecryptedVaultKey vaultKey)
{
    m_sessionId = sessionId;
    m_vaultKey = std::move(vaultKey);
    auto load = m_aggregator.load([this] { return loadAll(); });
    std::shared_ptr<VaultObjectStore> store = co_await load;
    co_return store;
}

QCoro::Task<std::shared_ptr<VaultObjectStore>> VaultObjectAggregator::loadAll()
{
    const std::weak_ptr<const int> aggregator = m_lifetime;
    m_loadSessionId = m_sessionId;
    const std::optional<VaultSessionId> requestedWith = m_loadSessionId;
    try {
        auto loading = getAllVaultObjects();
        std::shared_ptr<VaultObjectStore> store = co_await loading;
        co_return store;
    } catch (...) {
        // A later load under another session may have started meanwhile: its session stays.
        if (!aggregator.expired() && m_loadSessionId == requestedWith) {
            m_loadSessionId.reset();
        }
        throw;
    }
}

QCoro::Task<std::shared_ptr<VaultObjectStore>> VaultObjectAggregator::getAllVaultObjects()
{
    if (!m_sessionId) {
        throw std::logic_error("You have to call `request(with:)` method");
    }
    if (!m_vaultKey) {
        throw VaultSessionManagerError(VaultSessionManagerErrorCode::noKey);
    }
    const VaultSessionId sessionId = *m_sessionId;
    const Context context = this->context();
    const std::shared_ptr<VaultObjectCache> cache = m_vaultObjectCache;
    const std::weak_ptr<const int> aggregator = m_lifetime;
    const UserId userId = context.user->id();
    QThread* const home = QThread::currentThread();
    QList<RawVaultObject> rawObjects;
    try {
        auto download = context.web->getAllVaultObjects(userId, sessionId);
        rawObjects = (co_await download).vaultData;
    } catch (const std::exception& error) {
        QMLogger::vault().error(
            u"Failed to get all vault objects for %s: %@", { context.user->email(), LogArgument(error) });
        // The answer (up to its limit) and what its reading made are gone by now: given back rather
        // than kept as the program's size, as after a vault that opened.
        releaseFreeMemorySoon();
        throw;
    }
    QMLogger::vault().info(u"Downloaded %{public}ld vault objects", { rawObjects.size() });
    // Opening a large vault's items and filing them by id and by title take seconds of processor time:
    // done on a worker thread (opening on the program's worker pool besides), so that the window stays
    // live. Never on Qt's own pool: a paint that splits its work over that pool waits for it.
    struct Loaded {
        Decoded decoded;
        bool noneOpened = false;
        std::optional<VaultObjectStore::Prepared> prepared;
        std::exception_ptr failure;
    };
    // Shared rather than copied out of the future, so that nothing else holds the tables the store
    // goes on to change.
    // The worker reads this frame's context rather than a copy of its own: the pool destroys its task
    // on the worker, and the user and the web client it names, objects of this thread with timers of
    // their own, must never be let go of there. The frame waits on the worker, so it outlives it.
    const Context* const shared = &context;
    // The summaries cached now, compared with the new ones on the worker rather than on this thread.
    std::optional<VaultObjectCache::UserItems> cached = cache ? cache->storedSummaries(userId) : std::nullopt;
    QFuture<std::shared_ptr<Loaded>> loading = QtConcurrent::run(&workerPool(),
        [shared, home, userId, rawObjects = std::move(rawObjects), cached = std::move(cached)]() mutable {
            auto loaded = std::make_shared<Loaded>();
            // The answer's text and what reading it took (hundreds of MiB for a large vault) are free
            // now: given back before the items are opened. Kept, the allocator would hand the opened
            // items parts of it never touched, and the program would hold both at its peak.
            releaseFreeMemoryNow();
            try {
                loaded->decoded = decode(*shared, rawObjects, home);
                QMLogger::vault().info(u"Decoded %{public}ld vault objects", { loaded->decoded.objects.size() });
                loaded->noneOpened = !rawObjects.isEmpty() && loaded->decoded.failures == rawObjects.size();
                // The download's records are as large as the items again: let go before the
                // summaries are made, which then take the memory they leave.
                rawObjects = {};
                if (!loaded->noneOpened) {
                    loaded->prepared = VaultObjectStore::prepare(loaded->decoded.objects, userId, std::move(cached));
                    // Where the prepared store holds every item (no id came twice), the list of them
                    // goes here, where letting go of a hundred thousand references does not hold the
                    // window. An item only the list holds is let go of on its own thread.
                    if (loaded->prepared->store.size() == loaded->decoded.objects.size()) {
                        loaded->decoded.objects = {};
                    }
                }
            } catch (...) {
                loaded->failure = std::current_exception();
            }
            return loaded;
        });
    const std::shared_ptr<Loaded> loaded = co_await loading;
    if (aggregator.expired()) {
        // The vault ended while its items were opened: none of them is handed over or cached, and
        // their secrets go now rather than whenever the last copy is let go of.
        for (const std::shared_ptr<VaultObject>& object : std::as_const(loaded->decoded.objects)) {
            object->wipeSecrets();
        }
        if (loaded->prepared) {
            for (const std::shared_ptr<VaultObject>& object : std::as_const(loaded->prepared->store)) {
                object->wipeSecrets();
            }
        }
        // Let go here, on their own thread, not wherever the future's last copy of them goes.
        loaded->decoded.objects = {};
        loaded->prepared.reset();
        throw VaultSessionManagerError(VaultSessionManagerErrorCode::needLogin);
    }
    if (loaded->failure) {
        std::rethrow_exception(loaded->failure);
    }
    acceptShares(context, sessionId, std::move(loaded->decoded.accepted));
    // When none of the items that arrived opens, the download fails, with what kept the first one
    // closed: an empty store would read as an empty vault and the cache would lose every summary.
    if (loaded->noneOpened) {
        std::rethrow_exception(loaded->decoded.firstFailure);
    }
    auto store = std::make_shared<VaultObjectStore>(std::move(*loaded->prepared), userId, cache);
    loaded->decoded.objects = {};
    // The download and the records it was read into are free now, and, on a later start, the
    // summaries read before the vault opened: given back rather than kept as the program's size.
    releaseFreeMemorySoon();
    co_return store;
}

QCoro::Task<QList<std::shared_ptr<VaultObject>>> VaultObjectAggregator::getVaultObjects(
    VaultSessionId sessionId, QList<VaultObjectId> objectIds)
{
    auto fetching = fetchVaultObjects(sessionId, std::move(objectIds));
    FetchedObjects fetched = co_await fetching;
    co_return fetched.objects;
}

QCoro::Task<VaultObjectAggregator::FetchedObjects> VaultObjectAggregator::fetchVaultObjects(
    VaultSessionId sessionId, QList<VaultObjectId> objectIds, std::optional<DecryptedVaultKey> vaultKey)
{
    Context context = this->context();
    if (vaultKey) {
        context.vaultKey = std::move(vaultKey);
    }
    const std::shared_ptr<User>& user = context.user;
    QList<RawVaultObject> rawObjects;
    QList<VaultObjectId> undecodedIds;
    try {
        auto download = context.web->getVaultObject(user->id(), sessionId, objectIds);
        GetVaultResponse answer = co_await download;
        rawObjects = std::move(answer.vaultData);
        undecodedIds = std::move(answer.undecodedIds);
    } catch (const std::exception&) {
        QStringList ids;
        for (const VaultObjectId& id : objectIds) {
            ids.append(id.uuidString());
        }
        const QString idsText = u"["_qs + ids.join(u", "_qs) + u"]"_qs;
        QMLogger::vault().error(u"Failed to get vault users for %s: %s", { user->email(), idsText });
        throw;
    }
    FetchedObjects fetched;
    Decoded decoded = decode(context, rawObjects, QThread::currentThread());
    acceptShares(context, sessionId, std::move(decoded.accepted));
    fetched.objects = std::move(decoded.objects);
    fetched.carriedIds.reserve(rawObjects.size() + undecodedIds.size());
    for (const RawVaultObject& rawObject : rawObjects) {
        fetched.carriedIds.append(rawObject.credId());
    }
    fetched.carriedIds.append(undecodedIds);
    co_return fetched;
}

QList<std::shared_ptr<VaultObject>> VaultObjectAggregator::decodeVaultRawObjects(
    const QList<RawVaultObject>& rawObjects, const VaultSessionId& sessionId, std::optional<DecryptedVaultKey> vaultKey)
{
    Context context = this->context();
    if (vaultKey) {
        context.vaultKey = std::move(vaultKey);
    }
    Decoded decoded = decode(context, rawObjects, QThread::currentThread());
    acceptShares(context, sessionId, std::move(decoded.accepted));
    return decoded.objects;
}

VaultObjectAggregator::Decoded VaultObjectAggregator::decode(
    const Context& context, const QList<RawVaultObject>& rawObjects, QThread* home)
{
    // Items open independently of each other, so a large download is opened in slices on the thread
    // pool, this thread taking part. Only items sealed under the user's own key are opened there: a
    // share still to accept is opened below, where failures are reported too, in the download's order.
    std::vector<OpenedSlice> slices = openInSlices(context, rawObjects, home);
    Decoded decoded;
    decoded.objects.reserve(rawObjects.size());
    // One opener for the items left to this thread.
    RawVaultObject::Opener opener;
    qsizetype index = 0;
    for (OpenedSlice& slice : slices) {
        for (OpenedItem& opened : slice.items) {
            const RawVaultObject& rawObject = rawObjects[index++];
            try {
                if (opened.failure) {
                    std::rethrow_exception(opened.failure);
                }
                std::shared_ptr<VaultObject> object
                    = opened.done ? std::move(opened.object) : decrypt(context, rawObject, opener, decoded.accepted);
                if (object && object->thread() != home) {
                    object->moveToThread(home);
                }
                if (object) {
                    decoded.objects.append(std::move(object));
                }
            } catch (const std::exception& error) {
                if (decoded.failures++ == 0) {
                    decoded.firstFailure = std::current_exception();
                }
                // Who holds an item is other people's e-mails and names: kept out of the stored log.
                QMLogger::vault().error(
                    u"Failed to decrypt ValutObject for %{private}s: %{public}s %{private}s %{public}@",
                    { context.user->email(), rawObject.credId().uuidString(),
                        vaultObjectAggregatorUsersText(rawObject.users()), LogArgument(error) });
            }
        }
    }
    return decoded;
}

std::vector<VaultObjectAggregator::OpenedSlice> VaultObjectAggregator::openInSlices(
    const Context& context, const QList<RawVaultObject>& rawObjects, QThread* home)
{
    const qsizetype count = rawObjects.size();
    const qsizetype workers = std::max(1, workerPool().maxThreadCount());
    // Slices of a few hundred items at least, so that handing one out costs little next to opening it,
    // and a few per worker, so that a worker slowed by other programs holds up no large share.
    const qsizetype sliceSize = std::max<qsizetype>(MinimumSliceItems, (count + workers * 4 - 1) / (workers * 4));
    std::vector<OpenedSlice> slices;
    slices.reserve(size_t((count + sliceSize - 1) / sliceSize));
    for (qsizetype begin = 0; begin < count; begin += sliceSize) {
        slices.push_back(OpenedSlice { begin, std::min(count, begin + sliceSize), {} });
    }
    const auto open = [&context, &rawObjects, home](OpenedSlice& slice) {
        slice.items.resize(size_t(slice.end - slice.begin));
        if (!context.vaultKey) {
            return;
        }
        const ContentEncryptionKey& cek = context.vaultKey->CEK();
        RawVaultObject::Opener opener;
        for (qsizetype i = slice.begin; i < slice.end; ++i) {
            const RawVaultObject& rawObject = rawObjects[i];
            if (!std::holds_alternative<SharePackage::Owned>(rawObject.objKey().type())) {
                continue;
            }
            OpenedItem& opened = slice.items[size_t(i - slice.begin)];
            opened.done = true;
            try {
                opened.object = rawObject.open(context.user->id(), cek, opener);
                // The title's site look-up and the address are the dearest parts of an item's summary,
                // which the store and the cache make next on one thread: made here, they are spread
                // over the workers.
                if (opened.object) {
                    opened.object->title();
                    opened.object->websiteURLText();
                }
                // Made here, the item belongs to this worker thread until handed over.
                if (opened.object && opened.object->thread() != home) {
                    opened.object->moveToThread(home);
                }
            } catch (...) {
                opened.failure = std::current_exception();
            }
        }
    };
    if (slices.size() > 1 && workers > 1) {
        QtConcurrent::blockingMap(&workerPool(), slices, open);
    } else {
        std::for_each(slices.begin(), slices.end(), open);
    }
    return slices;
}

std::shared_ptr<VaultObject> VaultObjectAggregator::decryptVaultObject(
    const RawVaultObject& rawObject, const VaultSessionId& sessionId)
{
    const Context context = this->context();
    RawVaultObject::Opener opener;
    QList<RawVaultObject> accepted;
    std::shared_ptr<VaultObject> object = decrypt(context, rawObject, opener, accepted);
    acceptShares(context, sessionId, std::move(accepted));
    return object;
}

void VaultObjectAggregator::acceptShares(
    const Context& context, const VaultSessionId& sessionId, QList<RawVaultObject> accepted)
{
    for (RawVaultObject& share : accepted) {
        runDetached(acceptShare(context.user, context.web, sessionId, std::move(share)), QMLogger::vault(),
            u"Accepting a share"_qs);
    }
}

std::shared_ptr<VaultObject> VaultObjectAggregator::decrypt(const Context& context, const RawVaultObject& rawObject,
    RawVaultObject::Opener& opener, QList<RawVaultObject>& accepted)
{
    if (!context.vaultKey) {
        throw VaultSessionManagerError(VaultSessionManagerErrorCode::noKey);
    }
    const ContentEncryptionKey& cek = context.vaultKey->CEK();
    const auto* shared = std::get_if<SharePackage::Shared>(&rawObject.objKey().type());
    if (!shared) {
        return rawObject.open(context.user->id(), cek, opener);
    }
    // A share not accepted yet: the item key is re-sealed under our own CEK, which is both how this
    // copy opens now and what the service is told to keep from now on.
    const RawVaultObject share(rawObject.credId(), rawObject.users(),
        SharePackage(SharePackage::acceptShare(shared->rsa, *context.vaultKey)), rawObject.encryptedData());
    accepted.append(share);
    return share.open(context.user->id(), cek, opener);
}

QCoro::Task<> VaultObjectAggregator::acceptShare(std::shared_ptr<User> user, std::shared_ptr<VaultWebProtocol> web,
    VaultSessionId sessionId, RawVaultObject accepted)
{
    try {
        auto request = web->acceptShare(user->id(), sessionId, accepted.credId(), accepted.objKey());
        co_await request;
    } catch (const std::exception& error) {
        QMLogger::vault().error(u"Failed to accept share for %s. %@", { user->email(), LogArgument(error) });
    }
}

} // namespace quillmar
