#pragma once

#include <optional>

#include <QFuture>
#include <QObject>

#include "core/Foundation/KeychainStorage.h"
#include "core/VaultSessions/VaultObjectCache.h"

namespace quillmar {

// The item cache's one read of its keychain item: on a worker thread when asked in good time, else
// where the summaries are first needed.
class VaultObjectCacheLoader : public QObject {
    Q_OBJECT

public:
    using Cache = VaultObjectCache::Cache;

    explicit VaultObjectCacheLoader(KeychainStorage<Cache> storage, QObject* parent = nullptr);

    // Starts reading the stored summaries on a worker thread, unless they are read or being read.
    // Where the keychain has none yet, an empty cache is stored.
    void loadInBackground();
    bool isRunning() const { return m_load == Load::running; }
    bool isDone() const { return m_load == Load::done; }
    // The summaries read, taken once: waits for the worker when it still reads, else reads here. None
    // when the item could not be read or decoded.
    std::optional<Cache> finish();

Q_SIGNALS:
    // The worker's read is done: `finish` takes it without waiting.
    void readInBackground();

private:
    enum class Load { notStarted, running, done };

    KeychainStorage<Cache> m_storage;
    Load m_load = Load::notStarted;
    QFuture<std::optional<Cache>> m_reading;
};

} // namespace quillmar
