#pragma once

#include <chrono>

class QThreadPool;

namespace quillmar {

// The threads the program's own long work runs on: a vault's items opened, large answers decoded, the
// item cache read and written, large containers let go of, processes looked through, freed memory
// handed back. Qt's global pool is left to Qt: a paint splits large fills and image conversions over
// it and waits for them, so that work of ours queued there held the window for as long as it ran.
// As many threads as the machine has cores; the application waits for the work in flight when it ends,
// as it does for Qt's pool, for at most `ProcessPoolsExitWait`: work held past it (a read the kernel
// never ends) ends with the process, which then exits at once with status 0.
QThreadPool& workerPool();

inline constexpr std::chrono::milliseconds ProcessPoolsExitWait { 5000 };

// A pool for work kept apart from the worker pool's, made once by its user and kept as the worker pool
// is: it lives as long as the process, its threads never end, and the application waits for its work
// in flight when it ends. At most a few such pools are made in a process.
QThreadPool* makeProcessPool();

} // namespace quillmar
