#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>

#include <QTest>

#include "core/Foundation/FreeMemory.h"

// tcmalloc's calls, present where the test runs on the programs' allocator.
extern "C" void MallocExtension_ReleaseToSystem(size_t bytes) __attribute__((weak));
extern "C" int MallocExtension_GetNumericProperty(const char* property, size_t* value) __attribute__((weak));

using namespace quillmar;

namespace {

constexpr size_t MiB = size_t(1) << 20;

std::optional<size_t> allocatorFreeBytes()
{
    size_t bytes = 0;
    if (!MallocExtension_GetNumericProperty || !MallocExtension_ReleaseToSystem
        || MallocExtension_GetNumericProperty("tcmalloc.pageheap_free_bytes", &bytes) == 0) {
        return std::nullopt;
    }
    return bytes;
}

// A block the allocator must really hand out: every page written.
std::unique_ptr<char[]> touchedBlock(size_t bytes)
{
    auto block = std::make_unique<char[]>(bytes);
    std::memset(block.get(), 1, bytes);
    return block;
}

} // namespace

class TestFreeMemory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A release that freed a whole large span, more than it asked for, has tcmalloc skip the next
    // requests; the memory freed after it still goes back.
    void pagesFreedAfterAnOversizedReleaseGoBack()
    {
        if (!allocatorFreeBytes()) {
            QSKIP("Not running on the programs' allocator");
        }
        releaseFreeMemoryNow();
        auto large = touchedBlock(64 * MiB);
        // Keeps the two blocks' pages apart, so that their spans are never merged.
        auto fence = touchedBlock(MiB);
        auto later = touchedBlock(24 * MiB);
        large.reset();
        // Frees the whole 64 MiB span: 56 MiB more than asked, counted against the next requests.
        MallocExtension_ReleaseToSystem(8 * MiB);
        later.reset();
        QVERIFY(*allocatorFreeBytes() >= 24 * MiB);

        releaseFreeMemoryNow();

        QVERIFY2(*allocatorFreeBytes() < 8 * MiB, QByteArray::number(qulonglong(*allocatorFreeBytes())).constData());
        QVERIFY(fence);
    }
};

QTEST_GUILESS_MAIN(TestFreeMemory)
#include "TestFreeMemory.moc"
