#include "core/Passkeys/PasskeyWork.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

#include <QThread>
#include <QThreadPool>

#include "base/WorkerPool.h"

namespace quillmar {

namespace {

// How far below the process the work runs: far enough that the window's thread waking up takes the
// core at once, not so far that the work waits behind other programs' background work. Counted from
// the process's own niceness (a user's `nice`, a CI runner's), which the window's thread has too.
constexpr int PasskeyWorkNicenessOffset = 10;
constexpr int LowestPriorityNiceness = 19;

} // namespace

QThreadPool* passkeyWorkPool()
{
    static QThreadPool* const pool = [] {
        QThreadPool* threads = makeProcessPool();
        threads->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return threads;
    }();
    return pool;
}

void lowerThisThreadsPriorityForPasskeyWork()
{
    // The pool's threads do nothing else, so the lowered priority is never handed back (which an
    // ordinary process may not do anyway).
    thread_local bool lowered = false;
    if (!lowered) {
        // The process's niceness is its main thread's; -1 is a valid niceness, so errno tells a failure.
        errno = 0;
        const int processNiceness = getpriority(PRIO_PROCESS, id_t(getpid()));
        if (errno == 0) {
            setpriority(PRIO_PROCESS, id_t(gettid()),
                std::min(processNiceness + PasskeyWorkNicenessOffset, LowestPriorityNiceness));
        }
        lowered = true;
    }
}

} // namespace quillmar
