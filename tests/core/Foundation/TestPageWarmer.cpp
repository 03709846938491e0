#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

#include <sys/mman.h>

#include <QTest>

#include "core/Foundation/PageWarmer.h"

using namespace quillmar;

namespace {

constexpr qsizetype WarmerPageBytes = 4096;
constexpr qsizetype WarmedBufferBytes = qsizetype(96) << 20;

// Fresh, ordinary pages (no huge pages), so residency can be read page by page.
class FreshMapping {
public:
    FreshMapping()
    {
        void* memory
            = mmap(nullptr, size_t(WarmedBufferBytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            madvise(memory, size_t(WarmedBufferBytes), MADV_NOHUGEPAGE);
            m_begin = static_cast<char*>(memory);
        }
    }
    FreshMapping(const FreshMapping&) = delete;
    FreshMapping& operator=(const FreshMapping&) = delete;
    ~FreshMapping()
    {
        if (m_begin) {
            munmap(m_begin, size_t(WarmedBufferBytes));
        }
    }

    char* begin() const { return m_begin; }

    // How many pages of [from, to) are in memory.
    qsizetype residentPages(qsizetype from, qsizetype to) const
    {
        std::vector<unsigned char> states(size_t((to - from) / WarmerPageBytes));
        if (mincore(m_begin + from, size_t(to - from), states.data()) != 0) {
            return -1;
        }
        qsizetype resident = 0;
        for (const unsigned char state : states) {
            resident += state & 1;
        }
        return resident;
    }

private:
    char* m_begin = nullptr;
};

bool systemFaultsPagesInOnRequest()
{
    char page[2 * WarmerPageBytes];
    char* aligned = reinterpret_cast<char*>(
        (reinterpret_cast<quintptr>(page) + WarmerPageBytes - 1) & ~quintptr(WarmerPageBytes - 1));
    return madvise(aligned, size_t(WarmerPageBytes), MADV_POPULATE_WRITE) == 0 || errno != EINVAL;
}

} // namespace

class TestPageWarmer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        if (!systemFaultsPagesInOnRequest()) {
            QSKIP("This system cannot fault pages in on request");
        }
    }

    // Pages arrive a little way ahead of the writer, never far past it, and what it wrote stays.
    void pagesArriveJustAheadOfTheWriter()
    {
        FreshMapping buffer;
        QVERIFY(buffer.begin());
        const qsizetype written = qsizetype(8) << 20;
        std::memset(buffer.begin(), 'w', size_t(written));
        {
            PageWarmer warmer(buffer.begin(), WarmedBufferBytes);
            warmer.reached(written);
            const qsizetype ahead = PageWarmer::Lookahead / WarmerPageBytes;
            QTRY_COMPARE(buffer.residentPages(written, written + PageWarmer::Lookahead), ahead);
            warmer.stop();
            // The warmer's reach stops a chunk or two past its look-ahead, however large the buffer.
            const qsizetype farther = written + PageWarmer::Lookahead + (qsizetype(4) << 20);
            QCOMPARE(buffer.residentPages(farther, WarmedBufferBytes), 0);
        }
        for (qsizetype i = 0; i < written; i += WarmerPageBytes) {
            QCOMPARE(buffer.begin()[i], 'w');
        }
        QCOMPARE(buffer.begin()[written], '\0');
    }

    // A writer that can tell where it will likely stop has no pages faulted in past there.
    void noPagesPastWhereTheWriterExpectsToEnd()
    {
        FreshMapping buffer;
        QVERIFY(buffer.begin());
        const qsizetype expectedEnd = qsizetype(6) << 20;
        PageWarmer warmer(buffer.begin(), WarmedBufferBytes);
        warmer.reached(qsizetype(1) << 20, expectedEnd);
        QTRY_COMPARE(buffer.residentPages(qsizetype(4) << 20, expectedEnd), (qsizetype(2) << 20) / WarmerPageBytes);
        warmer.stop();
        QCOMPARE(buffer.residentPages(expectedEnd, WarmedBufferBytes), 0);
    }

    // The room warmed past what the writer used is given back; what it used is kept as it was.
    void roomPastWhatWasUsedIsGivenBack()
    {
        FreshMapping buffer;
        QVERIFY(buffer.begin());
        const qsizetype used = (qsizetype(5) << 20) + 100;
        PageWarmer warmer(buffer.begin(), WarmedBufferBytes);
        for (qsizetype filled = 0; filled < used; filled += qsizetype(1) << 20) {
            const qsizetype end = std::min(used, filled + (qsizetype(1) << 20));
            std::memset(buffer.begin() + filled, 'u', size_t(end - filled));
            warmer.reached(end);
        }
        const qsizetype firstUnusedPage = (used + WarmerPageBytes - 1) / WarmerPageBytes * WarmerPageBytes;
        QTRY_VERIFY(buffer.residentPages(firstUnusedPage, firstUnusedPage + (qsizetype(16) << 20)) > 0);
        warmer.stopAndGiveBackPast(used);
        QCOMPARE(buffer.residentPages(firstUnusedPage, WarmedBufferBytes), 0);
        QCOMPARE(buffer.residentPages(0, firstUnusedPage), firstUnusedPage / WarmerPageBytes);
        QCOMPARE(buffer.begin()[used - 1], 'u');
        QCOMPARE(buffer.begin()[used], '\0');
    }

    // A buffer too small to be worth it is left to fault as it is written.
    void smallBuffersAreLeftAlone()
    {
        FreshMapping buffer;
        QVERIFY(buffer.begin());
        PageWarmer warmer(buffer.begin(), PageWarmer::SmallestWarmed - 1);
        warmer.reached(0);
        warmer.stop();
        QCOMPARE(buffer.residentPages(0, PageWarmer::SmallestWarmed), 0);
    }
};

QTEST_GUILESS_MAIN(TestPageWarmer)
#include "TestPageWarmer.moc"
