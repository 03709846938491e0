#pragma once

#include <utility>

#include <QThreadPool>

#include "base/WorkerPool.h"

namespace quillmar {

// Asks the program's allocator, on a worker thread, to hand the memory it holds free back to the
// system. The allocator keeps what a program frees for its next allocations, so after a large vault
// was opened the download, its parsed form and the summaries read before it would count in the
// program's size for as long as it runs. For the moments after such a large release; requests made
// while one runs make it go once more.
void releaseFreeMemorySoon();

// The same, done in this thread before it returns.
void releaseFreeMemoryNow();

// Lets go of `value` on a worker thread. For a container of tens of thousands of implicitly shared
// values: letting go of it touches each one where it lies, scattered through memory, and the window
// would wait for that. Only for values that any thread may let go of (atomic reference counts, no
// QObject).
template <typename T> void releaseOnWorker(T&& value)
{
    workerPool().start(
        [held = std::forward<T>(value)]() mutable { [[maybe_unused]] const auto released = std::move(held); });
}

} // namespace quillmar
