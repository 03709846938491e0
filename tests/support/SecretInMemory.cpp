#include "tests/support/SecretInMemory.h"

#include <atomic>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QFile>
#include <QList>
#include <QRandomGenerator>

namespace quillmar::test {

namespace {

constexpr char Mask = char(0x5A);
// Larger writable areas are reservations (a sanitizer's shadow memory), never the heap of a test.
constexpr quintptr LargestArea = quintptr(64) << 30;
constexpr qsizetype ChunkBytes = qsizetype(1) << 20;

struct Area {
    quintptr begin = 0;
    quintptr end = 0;
};

// The readable and writable mappings, as the kernel lists them.
QList<Area> writableAreas()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QList<Area> areas;
    if (!maps.open(QIODevice::ReadOnly)) {
        return areas;
    }
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || !fields[1].startsWith("rw")) {
            continue;
        }
        const QList<QByteArray> range = fields[0].split('-');
        bool beginRead = false;
        bool endRead = false;
        const Area area { quintptr(range.value(0).toULongLong(&beginRead, 16)),
            quintptr(range.value(1).toULongLong(&endRead, 16)) };
        if (beginRead && endRead && area.end > area.begin && area.end - area.begin <= LargestArea) {
            areas.append(area);
        }
    }
    return areas;
}

// The runs of pages of `area` that are in memory; a page never touched reads as zeros.
QList<Area> residentRuns(const Area& area)
{
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    QList<Area> runs;
    std::vector<unsigned char> resident;
    constexpr quintptr WindowPages = 65536;
    for (quintptr window = area.begin; window < area.end; window += WindowPages * page) {
        const quintptr windowEnd = std::min(area.end, window + WindowPages * page);
        resident.assign((windowEnd - window) / page, 0);
        if (mincore(reinterpret_cast<void*>(window), windowEnd - window, resident.data()) != 0) {
            continue;
        }
        for (size_t i = 0; i < resident.size(); ++i) {
            if (!(resident[i] & 1)) {
                continue;
            }
            const quintptr at = window + i * page;
            if (!runs.isEmpty() && runs.last().end == at) {
                runs.last().end = at + page;
            } else {
                runs.append({ at, at + page });
            }
        }
    }
    return runs;
}

// Adds the copies of the masked secret that start in the first `countable` of `size` bytes at `data`.
void countCopies(
    const QByteArray& masked, const char* data, qsizetype size, qsizetype countable, SecretInMemory::Copies& copies)
{
    const qsizetype length = masked.size();
    const char first = char(masked[0] ^ Mask);
    for (const char* at = data; at < data + countable;) {
        at = static_cast<const char*>(std::memchr(at, first, size_t(data + countable - at)));
        if (!at) {
            break;
        }
        const qsizetype left = data + size - at;
        bool eightBit = left >= length;
        for (qsizetype i = 1; eightBit && i < length; ++i) {
            eightBit = at[i] == char(masked[i] ^ Mask);
        }
        bool utf16 = left >= 2 * length;
        for (qsizetype i = 0; utf16 && i < length; ++i) {
            utf16 = at[2 * i] == char(masked[i] ^ Mask) && at[2 * i + 1] == 0;
        }
        copies.eightBit += eightBit ? 1 : 0;
        copies.utf16 += utf16 ? 1 : 0;
        ++at;
    }
}

std::atomic<const QByteArray*> s_watchedSecret { nullptr };
std::atomic<qsizetype> s_freedCopies { 0 };

} // namespace

} // namespace quillmar::test

// tcmalloc's hooks, present when the program runs on it.
extern "C" {
int MallocHook_AddDeleteHook(void (*hook)(const void* block)) __attribute__((weak));
int MallocHook_RemoveDeleteHook(void (*hook)(const void* block)) __attribute__((weak));
size_t MallocExtension_GetAllocatedSize(const void* block) __attribute__((weak));
}

namespace quillmar::test {

SecretInMemory::SecretInMemory(qsizetype length)
    : m_masked(length, Qt::Uninitialized)
{
    static constexpr char Alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    for (qsizetype i = 0; i < length; ++i) {
        m_masked[i] = char(Alphabet[QRandomGenerator::global()->bounded(int(sizeof(Alphabet) - 1))] ^ Mask);
    }
}

SecretInMemory::~SecretInMemory()
{
    if (m_watching) {
        MallocHook_RemoveDeleteHook(&SecretInMemory::countFreed);
        s_watchedSecret.store(nullptr);
    }
}

bool SecretInMemory::watchFreedBlocks()
{
    if (!MallocHook_AddDeleteHook || !MallocHook_RemoveDeleteHook || !MallocExtension_GetAllocatedSize) {
        return false;
    }
    if (!m_watching) {
        s_freedCopies.store(0);
        s_watchedSecret.store(&m_masked);
        m_watching = MallocHook_AddDeleteHook(&SecretInMemory::countFreed) != 0;
    }
    return m_watching;
}

qsizetype SecretInMemory::freedCopies() const
{
    return m_watching ? s_freedCopies.load() : 0;
}

void SecretInMemory::countFreed(const void* block)
{
    const QByteArray* const masked = s_watchedSecret.load();
    if (!masked || !block) {
        return;
    }
    const qsizetype size = qsizetype(MallocExtension_GetAllocatedSize(block));
    Copies copies;
    countCopies(*masked, static_cast<const char*>(block), size, size, copies);
    if (copies.total() > 0) {
        s_freedCopies.fetch_add(1);
    }
}

void SecretInMemory::writeLatin1(char* out) const
{
    for (qsizetype i = 0; i < m_masked.size(); ++i) {
        out[i] = char(m_masked[i] ^ Mask);
    }
}

void SecretInMemory::writeUtf16(char* out) const
{
    for (qsizetype i = 0; i < m_masked.size(); ++i) {
        out[2 * i] = char(m_masked[i] ^ Mask);
        out[2 * i + 1] = 0;
    }
}

SecretInMemory::Copies SecretInMemory::copies() const
{
    Copies copies;
    const qsizetype length = m_masked.size();
    if (length == 0) {
        return copies;
    }
    const int memory = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0) {
        return copies;
    }
    // The pages read land in a mapping of their own, which the search passes over.
    const qsizetype overlap = 2 * length;
    const size_t bufferBytes = size_t(ChunkBytes + overlap);
    void* mapped = mmap(nullptr, bufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        close(memory);
        return copies;
    }
    auto* buffer = static_cast<char*>(mapped);
    const Area own { quintptr(mapped), quintptr(mapped) + bufferBytes };
    for (const Area& area : writableAreas()) {
        if (area.begin < own.end && own.begin < area.end) {
            continue;
        }
        for (const Area& run : residentRuns(area)) {
            // Chunks overlap by a secret's length, so that a copy across their border is seen once.
            for (quintptr chunk = run.begin; chunk < run.end; chunk += quintptr(ChunkBytes)) {
                const qsizetype want = qsizetype(std::min<quintptr>(run.end - chunk, quintptr(ChunkBytes + overlap)));
                const ssize_t got = pread(memory, buffer, size_t(want), off_t(chunk));
                if (got <= 0) {
                    continue;
                }
                countCopies(m_masked, buffer, qsizetype(got), std::min<qsizetype>(qsizetype(got), ChunkBytes), copies);
            }
        }
    }
    std::memset(buffer, 0, bufferBytes);
    munmap(mapped, bufferBytes);
    close(memory);
    return copies;
}

} // namespace quillmar::test
