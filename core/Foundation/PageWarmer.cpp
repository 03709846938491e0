#include "core/Foundation/PageWarmer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

#include <sys/mman.h>

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include "base/WorkerPool.h"

namespace quillmar {

namespace {

// One task's share: a huge page, so a task is a single fault where the buffer has them.
constexpr std::uintptr_t ChunkBytes = std::uintptr_t(2) << 20;
constexpr std::uintptr_t PageBytes = 4096;

// Cleared when the system turns the request down (kernels before 5.14): the writer then faults alone.
std::atomic_bool s_supported { true };

} // namespace

struct PageWarmer::State {
    QMutex mutex;
    QWaitCondition idle;
    bool stopped = false;
    int running = 0;
};

PageWarmer::PageWarmer(char* begin, qsizetype size)
    : m_begin(begin)
    , m_size(size)
{
    if (size >= SmallestWarmed && s_supported.load(std::memory_order_relaxed)) {
        m_state = std::make_shared<State>();
    }
}

PageWarmer::~PageWarmer()
{
    stop();
}

void PageWarmer::scheduleUpTo(qsizetype end)
{
    const auto base = reinterpret_cast<std::uintptr_t>(m_begin);
    // Whole pages only: a partial one at either end is the writer's to fault.
    const auto limit = qsizetype(((base + std::uintptr_t(std::min(end, m_size))) & ~(PageBytes - 1)) - base);
    while (m_scheduled < limit) {
        const qsizetype from = m_scheduled;
        // Chunks end on the memory's own 2 MiB boundaries (huge pages where it has them).
        const qsizetype to = std::min(qsizetype(((base + from) / ChunkBytes + 1) * ChunkBytes - base), limit);
        m_scheduled = to;
        const std::uintptr_t first = (base + from + PageBytes - 1) & ~(PageBytes - 1);
        const std::uintptr_t last = base + to;
        if (last <= first) {
            continue;
        }
        workerPool().start([state = m_state, first, last] {
            {
                const QMutexLocker lock(&state->mutex);
                if (state->stopped || !s_supported.load(std::memory_order_relaxed)) {
                    return;
                }
                ++state->running;
            }
            if (madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) != 0 && errno == EINVAL) {
                s_supported.store(false, std::memory_order_relaxed);
            }
            const QMutexLocker lock(&state->mutex);
            if (--state->running == 0) {
                state->idle.wakeAll();
            }
        });
    }
}

void PageWarmer::stop()
{
    if (!m_state) {
        return;
    }
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->stopped = true;
        while (m_state->running > 0) {
            m_state->idle.wait(&m_state->mutex);
        }
    }
    m_state.reset();
}

void PageWarmer::stopAndGiveBackPast(qsizetype used)
{
    if (!m_state) {
        return;
    }
    stop();
    const auto unused = (reinterpret_cast<std::uintptr_t>(m_begin + used) + PageBytes - 1) & ~(PageBytes - 1);
    const auto warmedEnd = reinterpret_cast<std::uintptr_t>(m_begin + m_scheduled) & ~(PageBytes - 1);
    if (warmedEnd > unused) {
        madvise(reinterpret_cast<void*>(unused), warmedEnd - unused, MADV_DONTNEED);
    }
}

} // namespace quillmar
