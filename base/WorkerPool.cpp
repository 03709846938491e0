#include "base/WorkerPool.h"

#include <atomic>

#include <QCoreApplication>
#include <QThreadPool>

namespace quillmar {

// One pool for the whole process, made at its first use. A plain pointer with external linkage: the
// libraries that carry a copy of this file share the one object, where a static inside the function
// would be one per library.
std::atomic<QThreadPool*> sharedWorkerPool { nullptr };

namespace {

void waitForWorkers()
{
    if (QThreadPool* pool = sharedWorkerPool.load()) {
        pool->waitForDone();
    }
}

} // namespace

QThreadPool& workerPool()
{
    QThreadPool* pool = sharedWorkerPool.load(std::memory_order_acquire);
    if (pool) {
        return *pool;
    }
    auto* made = new QThreadPool;
    if (!sharedWorkerPool.compare_exchange_strong(pool, made, std::memory_order_acq_rel)) {
        delete made;
        return *pool;
    }
    // Work still running when the application object goes may reach for what goes with it (its event
    // loop, the log): it ends first, as Qt's own pool's does. The pool itself lives as long as the
    // process.
    qAddPostRoutine(&waitForWorkers);
    return *made;
}

} // namespace quillmar
