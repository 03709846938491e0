#include "core/Passkeys/PasskeyWork.h"

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

#include <QThread>

namespace quillmar {

namespace {

// Low enough that a thread of normal priority waking up takes the core at once, not so low that the
// work waits behind other programs' background work.
constexpr int PasskeyWorkNiceness = 10;

} // namespace

QThreadPool* passkeyWorkPool()
{
    static QThreadPool* const pool = [] {
        static QThreadPool threads;
        threads.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return &threads;
    }();
    return pool;
}

void lowerThisThreadsPriorityForPasskeyWork()
{
    // The pool's threads do nothing else, so the lowered priority is never handed back (which an
    // ordinary process may not do anyway).
    thread_local bool lowered = false;
    if (!lowered) {
        setpriority(PRIO_PROCESS, id_t(gettid()), PasskeyWorkNiceness);
        lowered = true;
    }
}

} // namespace quillmar
