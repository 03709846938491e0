#include "base/WorkerPool.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include "base/QMLogger.h"

namespace quillmar {

// The pools of the process, made at their first use. Plain objects with external linkage: the libraries
// that carry a copy of this file share the one object, where a static inside a function would be one
// per library.
std::atomic<QThreadPool*> sharedWorkerPool { nullptr };
std::array<std::atomic<QThreadPool*>, 4> processPools {};
std::atomic<bool> processPoolsWaitedFor { false };

namespace {

// Work still running when the application object goes may reach for what goes with it (its event loop,
// the log): it ends first. QThreadPool::waitForDone() is not used: it also ends the threads, and a
// thread that ends runs its libraries' per-thread clean-up, which can then still be running when the
// process's exit handlers free what that clean-up takes (OpenSSL frees the lock its thread clean-up
// waits on): a crash at exit, now and then, on a busy machine. Idle threads are left waiting until the
// process is gone.
// The wait is bounded: a task can be held in the kernel for good (a read from a hung network mount),
// and quitting must still end the process. Past the bound, the process ends at once, without its exit
// handlers: those would free what the held task reaches for once its call returns.
void waitForProcessPools()
{
    QDeadlineTimer deadline(ProcessPoolsExitWait);
    for (const std::atomic<QThreadPool*>& slot : processPools) {
        if (QThreadPool* pool = slot.load(std::memory_order_acquire)) {
            while (pool->activeThreadCount() > 0) {
                if (deadline.hasExpired()) {
                    QMLogger::generic().error(u"Work still running %{public}ld ms after the application ended: "
                                              u"ending the process",
                        { qint64(ProcessPoolsExitWait.count()) });
                    std::fflush(nullptr);
                    std::_Exit(EXIT_SUCCESS);
                }
                QThread::msleep(1);
            }
        }
    }
}

QThreadPool* lastingPool()
{
    auto* pool = new QThreadPool;
    // An idle thread would otherwise end after 30 s, which may be while the process ends.
    pool->setExpiryTimeout(-1);
    return pool;
}

void keepForProcess(QThreadPool* pool)
{
    for (std::atomic<QThreadPool*>& slot : processPools) {
        QThreadPool* empty = nullptr;
        if (slot.compare_exchange_strong(empty, pool, std::memory_order_acq_rel)) {
            if (!processPoolsWaitedFor.exchange(true)) {
                qAddPostRoutine(&waitForProcessPools);
            }
            return;
        }
    }
    qFatal("More process pools were made than there are places for");
}

} // namespace

QThreadPool& workerPool()
{
    QThreadPool* pool = sharedWorkerPool.load(std::memory_order_acquire);
    if (pool) {
        return *pool;
    }
    QThreadPool* made = lastingPool();
    if (!sharedWorkerPool.compare_exchange_strong(pool, made, std::memory_order_acq_rel)) {
        delete made;
        return *pool;
    }
    keepForProcess(made);
    return *made;
}

QThreadPool* makeProcessPool()
{
    QThreadPool* pool = lastingPool();
    keepForProcess(pool);
    return pool;
}

} // namespace quillmar
