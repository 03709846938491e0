#pragma once

#include <type_traits>
#include <utility>

#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include "core/Foundation/OnWorker.h"
#include "core/Passkeys/COSEAlgorithmIdentifier.h"

namespace quillmar {

// Key work for a passkey of `algorithm`, done where it does not hold up the caller's event loop. An
// RSA key takes tens of milliseconds to make and each RSA signature a few, which the window would
// show as a freeze; EC and Ed25519 work takes microseconds and runs in place, where a trip to the
// thread pool would cost more than it saves. `work` runs on another thread for RS256: it must own
// what it reads (values, not references to the caller's objects). Its result, or what it threw, is
// handed back on the caller's thread.
// The threads RSA work runs on: one fewer than the cores, each below the normal scheduling priority
// (once a thread takes its first work), so that a burst of key requests from a page never keeps the
// window's thread waiting for a core.
QThreadPool* passkeyWorkPool();
void lowerThisThreadsPriorityForPasskeyWork();

template <typename Work>
QCoro::Task<std::invoke_result_t<Work&>> passkeyWork(COSEAlgorithmIdentifier algorithm, Work work)
{
    using Result = std::invoke_result_t<Work&>;
    if (algorithm != COSEAlgorithmIdentifier::rs256) {
        co_return work();
    }
    auto running = onWorker(*passkeyWorkPool(), [work = std::move(work)]() mutable {
        lowerThisThreadsPriorityForPasskeyWork();
        return work();
    });
    Result result = co_await running;
    co_return result;
}

} // namespace quillmar
