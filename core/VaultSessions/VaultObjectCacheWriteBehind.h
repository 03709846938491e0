#pragma once

#include <optional>

#include <QFuture>
#include <QObject>
#include <QTimer>

#include "core/Foundation/KeychainStorage.h"
#include "core/VaultSessions/VaultObjectCache.h"

namespace quillmar {

// The item cache's write-behind: the summaries stored whole a moment after they change, encoded and
// written on a worker thread.
class VaultObjectCacheWriteBehind : public QObject {
    Q_OBJECT

public:
    using Cache = VaultObjectCache::Cache;

    // `summaries` are the cache's, copied when a write starts.
    VaultObjectCacheWriteBehind(
        KeychainStorage<Cache> storage, const std::optional<Cache>& summaries, QObject* parent = nullptr);

    // The summaries changed since the last write started.
    void noteChange() { m_dirty = true; }
    // Changed since the last write started, or that write failed.
    bool isDue() const { return m_dirty; }
    bool isRunning() const { return m_writeRunning; }
    // Starts the write timer unless a write is due or running already.
    void scheduleWrite();
    // Blocks until the write running, if any, is done, and tells it (`written`).
    void waitForRunningWrite();
    // Stops the timer and stores what is due here and now; a refused write stays due.
    void writeNow();

Q_SIGNALS:
    // A write is done, stored or refused: the changes that waited for it may be made.
    void written();

private:
    void startWrite();
    void writeFinished(quint64 id);

    KeychainStorage<Cache> m_storage;
    const std::optional<Cache>& m_summaries;
    // Changed since the last write started, or that write failed.
    bool m_dirty = false;
    QTimer m_writeTimer;
    QFuture<bool> m_writing;
    bool m_writeRunning = false;
    quint64 m_writeId = 0;
};

} // namespace quillmar
