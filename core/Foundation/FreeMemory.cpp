#include "core/Foundation/FreeMemory.h"

#include <atomic>
#include <cstddef>

#include <malloc.h>

#include <QThreadPool>

#include "base/WorkerPool.h"

// tcmalloc's calls, present where the program runs on it (see the programs' allocator in the build).
extern "C" void MallocExtension_ReleaseToSystem(size_t bytes) __attribute__((weak));
extern "C" int MallocExtension_GetNumericProperty(const char* property, size_t* value) __attribute__((weak));

namespace quillmar {

namespace {

// The requests since the running release began; none runs while it is 0.
std::atomic_int s_requests { 0 };

// tcmalloc holds its page lock while it releases, so the pages go a slice at a time: the other
// threads, the window's among them, wait for one slice at most.
constexpr size_t ReleaseSliceBytes = size_t(8) << 20;
// tcmalloc releases whole spans, and counts what a release freed beyond its request against the next
// requests, which free nothing until that is used up: after a large span went, the calls that follow
// are a few nanoseconds each until the count runs out. Bounded (32 GiB of slices) for threads that keep
// freeing while the loop runs.
constexpr int MaxReleaseCalls = 4096;

size_t tcmallocFreeBytes()
{
    size_t bytes = 0;
    return MallocExtension_GetNumericProperty("tcmalloc.pageheap_free_bytes", &bytes) != 0 ? bytes : 0;
}

} // namespace

void releaseFreeMemoryNow()
{
    if (!MallocExtension_ReleaseToSystem || !MallocExtension_GetNumericProperty) {
        malloc_trim(0);
        return;
    }
    // Slice by slice until less than a slice is left.
    for (int calls = 0; calls < MaxReleaseCalls && tcmallocFreeBytes() >= ReleaseSliceBytes; ++calls) {
        MallocExtension_ReleaseToSystem(ReleaseSliceBytes);
    }
}

void releaseFreeMemorySoon()
{
    if (s_requests.fetch_add(1) > 0) {
        return;
    }
    // A request made while the release runs has it go once more, for what was freed meanwhile.
    workerPool().start([] {
        int seen = 0;
        do {
            seen = s_requests.load();
            releaseFreeMemoryNow();
        } while (!s_requests.compare_exchange_strong(seen, 0));
    });
}

} // namespace quillmar
