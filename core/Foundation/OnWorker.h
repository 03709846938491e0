#pragma once

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include "base/WorkerPool.h"

namespace quillmar {

// What work on a worker thread made, or what it threw: QtConcurrent passes on only exceptions of its
// own kind. The result is held through a pointer, so that the copy the future keeps is no second owner
// of a large list, which would make the list's next change copy it whole.
template <typename T> struct WorkerOutcome {
    std::shared_ptr<T> value;
    std::exception_ptr failure;
};

// Starts `work` on `pool`, the program's worker pool (`workerPool`) unless the work is kept apart. It runs
// on another thread: it must own what it reads (values, not references to the caller's objects), and it
// makes no QObject, which would belong to that thread. A future that is let go of leaves the work to
// finish on its own.
template <typename Work, typename T = std::invoke_result_t<Work&>>
QFuture<WorkerOutcome<T>> startOnWorker(QThreadPool& pool, Work work)
{
    return QtConcurrent::run(&pool, [work = std::move(work)]() mutable {
        WorkerOutcome<T> outcome;
        try {
            outcome.value = std::make_shared<T>(work());
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
}

template <typename Work, typename T = std::invoke_result_t<Work&>> QFuture<WorkerOutcome<T>> startOnWorker(Work work)
{
    return startOnWorker(workerPool(), std::move(work));
}

// The result of work started with `startOnWorker`, on the awaiting thread; what the work threw is
// thrown there.
template <typename T> QCoro::Task<T> workerResult(QFuture<WorkerOutcome<T>> future)
{
    WorkerOutcome<T> outcome = co_await future;
    if (outcome.failure) {
        std::rethrow_exception(outcome.failure);
    }
    T value = std::move(*outcome.value);
    co_return value;
}

// `work` done on `pool` (the worker pool unless given) while the awaiting thread goes on with its events.
template <typename Work, typename T = std::invoke_result_t<Work&>> QCoro::Task<T> onWorker(QThreadPool& pool, Work work)
{
    auto running = workerResult(startOnWorker(pool, std::move(work)));
    T value = co_await running;
    co_return value;
}

template <typename Work, typename T = std::invoke_result_t<Work&>> QCoro::Task<T> onWorker(Work work)
{
    return onWorker(workerPool(), std::move(work));
}

} // namespace quillmar
