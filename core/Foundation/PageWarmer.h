#pragma once

#include <algorithm>
#include <limits>
#include <memory>

#include <QtGlobal>

namespace quillmar {

// Faults in, on the worker pool, the pages of a large buffer just ahead of the one thread that fills
// it front to back. The first touch of a fresh page is the system zeroing it (and, on a virtual
// machine, often its host backing it), a cost the writer otherwise pays alone, page after page: for a
// vault's download that was most of the time spent reading it. The pages are faulted without being
// written, so the writer and the warming never race on their contents, and only a little way ahead of
// the writer, so a buffer larger than what it ends up holding does not take its whole size in memory.
// Where the system cannot fault pages in on request, nothing is warmed.
class PageWarmer {
public:
    // How far ahead of the writer the pages are faulted in.
    static constexpr qsizetype Lookahead = qsizetype(32) << 20;
    // Buffers smaller than this are left to be faulted in as they are written.
    static constexpr qsizetype SmallestWarmed = qsizetype(4) << 20;

    PageWarmer() = default;
    // Warms `size` bytes from `begin` as the writer announces its progress; the buffer must outlive
    // the warmer or its `stop`.
    PageWarmer(char* begin, qsizetype size);
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;
    ~PageWarmer();

    // The writer has filled the first `written` bytes: the pages up to `Lookahead` past them are
    // faulted in, if they are not on their way already, but none past `expectedEnd`, where the writer
    // can tell how far it is likely to go in all: at the end of a large buffer it fills only in part,
    // pages faulted in beyond what it used would count once in the program's peak size.
    void reached(qsizetype written, qsizetype expectedEnd = std::numeric_limits<qsizetype>::max())
    {
        if (m_state && written + Lookahead / 2 > m_scheduled) {
            scheduleUpTo(std::min(written + Lookahead, expectedEnd));
        }
    }

    // No further pages are faulted in; returns once those on their way are.
    void stop();
    // Stops, and gives the system back the pages warmed past the first `used` bytes, which the writer
    // never filled: for a buffer whose room is an upper bound of what it ends up holding.
    void stopAndGiveBackPast(qsizetype used);

private:
    struct State;

    void scheduleUpTo(qsizetype end);

    std::shared_ptr<State> m_state;
    char* m_begin = nullptr;
    qsizetype m_size = 0;
    qsizetype m_scheduled = 0;
};

} // namespace quillmar
