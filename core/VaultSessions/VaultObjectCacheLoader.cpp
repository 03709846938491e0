#include "core/VaultSessions/VaultObjectCacheLoader.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include "base/WorkerPool.h"
#include "core/Foundation/FreeMemory.h"
#include "platform/Keychain/KeychainError.h"

namespace quillmar {

namespace vaultobjectcache {

// The summaries the keychain holds, read and decoded on whichever thread calls it; none when the item
// cannot be read or decoded. Where there is no item yet, an empty cache is stored and answered.
std::optional<VaultObjectCache::Cache> readStored(const KeychainStorage<VaultObjectCache::Cache>& storage)
{
    try {
        if (std::optional<VaultObjectCache::Cache> cache = storage.read()) {
            return cache;
        }
    } catch (const platform::KeychainError& error) {
        storage.logInitFailure(LogLevel::Fault, error);
        return std::nullopt;
    } catch (const std::exception& error) {
        // JSON that does not decode: kept as it stands, for a later version that may read it.
        storage.logInitFailure(LogLevel::Error, error);
        return std::nullopt;
    }
    try {
        storage.setEncoded(VaultObjectCache::encode({}));
    } catch (const std::exception&) {
        // Logged by the storage; the first change stores the item again.
    }
    return VaultObjectCache::Cache();
}

} // namespace vaultobjectcache

VaultObjectCacheLoader::VaultObjectCacheLoader(KeychainStorage<Cache> storage, QObject* parent)
    : QObject(parent)
    , m_storage(std::move(storage))
{
}

void VaultObjectCacheLoader::loadInBackground()
{
    if (m_load != Load::notStarted) {
        return;
    }
    m_load = Load::running;
    m_reading = QtConcurrent::run(&workerPool(), [storage = m_storage] {
        std::optional<Cache> read = vaultobjectcache::readStored(storage);
        // The keychain's copies of a large vault's summaries, their inflated text and its parse are
        // tens of megabytes the allocator would otherwise keep through the vault's first open, the
        // program's largest moment: given back before the summaries are handed over.
        releaseFreeMemoryNow();
        return read;
    });
    auto* watcher = new QFutureWatcher<std::optional<Cache>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        Q_EMIT readInBackground();
    });
    watcher->setFuture(m_reading);
}

std::optional<VaultObjectCacheLoader::Cache> VaultObjectCacheLoader::finish()
{
    std::optional<Cache> read;
    // Waits for the worker when it still reads.
    if (m_load == Load::running) {
        read = m_reading.result();
    } else {
        read = vaultobjectcache::readStored(m_storage);
        releaseFreeMemorySoon();
    }
    m_reading = {};
    m_load = Load::done;
    return read;
}

} // namespace quillmar
