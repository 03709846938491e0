// Preloaded into the compiler, the assembler and the linker while the tree builds, never into our
// programs. g++ takes most of its memory (1-2 GB for a large batch) straight from mmap in 2 MiB
// blocks, where glibc's malloc tunables do not reach. Where the kernel gives transparent huge pages
// only on request (`madvise`, the usual default), each 4 KiB page of those blocks is faulted in and
// cleared on its own: about 300,000 faults and a sixth of a large compile's time. Asking for huge
// pages on large anonymous blocks cuts that to a few thousand; no byte the tools write changes.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/types.h>

typedef void* (*MmapFunction)(void*, size_t, int, int, int, off_t);

// Smaller blocks cannot hold a huge page unless they merge with their neighbours.
static const size_t LargeBlock = (size_t)1 << 20;

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset)
{
    // Every thread finds the same function, so a race to store it is harmless.
    static MmapFunction next;
    MmapFunction found = __atomic_load_n(&next, __ATOMIC_RELAXED);
    if (!found) {
        found = (MmapFunction)dlsym(RTLD_NEXT, "mmap");
        __atomic_store_n(&next, found, __ATOMIC_RELAXED);
    }
    void* block = found(address, length, protection, flags, fd, offset);
    // Thread stacks stay on small pages: a huge page each would only grow a multi-threaded linker.
    if (block != MAP_FAILED && (flags & MAP_ANONYMOUS) && !(flags & MAP_STACK) && length >= LargeBlock)
        madvise(block, length, MADV_HUGEPAGE);
    return block;
}
