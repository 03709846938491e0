#include "core/VaultSessions/VaultObjectCacheWriteBehind.h"

#include <memory>

#include <QFutureWatcher>
#include <QtConcurrent>

#include "base/WorkerPool.h"
#include "core/Foundation/FreeMemory.h"

namespace quillmar {

VaultObjectCacheWriteBehind::VaultObjectCacheWriteBehind(
    KeychainStorage<Cache> storage, const std::optional<Cache>& summaries, QObject* parent)
    : QObject(parent)
    , m_storage(std::move(storage))
    , m_summaries(summaries)
{
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(VaultObjectCache::WriteDelay);
    connect(&m_writeTimer, &QTimer::timeout, this, &VaultObjectCacheWriteBehind::startWrite);
}

void VaultObjectCacheWriteBehind::scheduleWrite()
{
    if (!m_writeTimer.isActive() && !m_writeRunning) {
        m_writeTimer.start();
    }
}

void VaultObjectCacheWriteBehind::startWrite()
{
    if (m_writeRunning || !m_summaries || !m_dirty) {
        return;
    }
    m_dirty = false;
    m_writeRunning = true;
    const quint64 id = ++m_writeId;
    // Encoded and stored on a worker thread, with the dates in the keychain item's own form. The copy
    // shares the summaries, which stay as they are until the write is done.
    m_writing = QtConcurrent::run(
        &workerPool(), [storage = m_storage, snapshot = std::make_shared<Cache>(*m_summaries)]() mutable {
            const QByteArray bytes = VaultObjectCache::encode(*snapshot);
            snapshot.reset();
            try {
                storage.setEncoded(bytes);
                return true;
            } catch (const std::exception&) {
                return false; // logged by the storage
            }
        });
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id] {
        watcher->deleteLater();
        writeFinished(id);
    });
    watcher->setFuture(m_writing);
}

void VaultObjectCacheWriteBehind::writeFinished(quint64 id)
{
    if (!m_writeRunning || id != m_writeId) {
        return;
    }
    m_writeRunning = false;
    const bool failed = !m_writing.result();
    m_writing = {};
    // The write's encoded copy of a large vault's summaries (and the keychain's copies of it) are
    // megabytes the allocator would otherwise keep after every change, a star given included.
    releaseFreeMemorySoon();
    if (failed) {
        // Not tried again at once: a keychain that refused is asked again with the next change.
        m_dirty = true;
    }
    Q_EMIT written();
    // A query may have applied changes while the write ran.
    if (m_dirty && !failed) {
        scheduleWrite();
    }
}

void VaultObjectCacheWriteBehind::waitForRunningWrite()
{
    if (m_writeRunning) {
        m_writing.waitForFinished();
        writeFinished(m_writeId);
    }
}

void VaultObjectCacheWriteBehind::writeNow()
{
    m_writeTimer.stop();
    if (!m_dirty || !m_summaries) {
        return;
    }
    m_dirty = false;
    try {
        m_storage.setEncoded(VaultObjectCache::encode(*m_summaries));
    } catch (const std::exception&) {
        m_dirty = true; // logged by the storage
    }
}

} // namespace quillmar
