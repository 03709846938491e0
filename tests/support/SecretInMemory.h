#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace quillmar::test {

// A random ASCII secret and where its bytes lie in this process's memory: every readable and writable
// page the process has in memory (the heap, the allocator's caches and free lists, thread stacks),
// blocks in use and freed blocks alike, as a core dump of the process would show them. The secret is
// held masked, so that neither this object nor a search for it leaves a copy of it to be found; it is
// written out in clear only into buffers its caller wipes.
//
// A freed block is soon reused and overwritten, so what a search finds of them is chance. Where the
// program runs on tcmalloc, which tells of every block it is about to free, each block freed with a
// copy in it is also counted as it goes (`watchFreedBlocks`). A sanitizer's allocator tells nothing,
// but keeps freed blocks unused for a while, where the search finds them.
class SecretInMemory {
public:
    // `length` random letters and digits.
    explicit SecretInMemory(qsizetype length = 24);
    ~SecretInMemory();
    SecretInMemory(const SecretInMemory&) = delete;
    SecretInMemory& operator=(const SecretInMemory&) = delete;

    qsizetype size() const { return m_masked.size(); }
    // Writes the secret's characters, one byte each, at `out`.
    void writeLatin1(char* out) const;
    // Writes them as UTF-16 little-endian code units, two bytes each, at `out`.
    void writeUtf16(char* out) const;

    struct Copies {
        // As one byte a character (UTF-8, Latin-1, ASCII).
        qsizetype eightBit = 0;
        // As UTF-16 in this machine's byte order.
        qsizetype utf16 = 0;
        qsizetype total() const { return eightBit + utf16; }
    };
    // Counts the copies in memory now.
    Copies copies() const;

    // From now on, counts the blocks freed with a copy in them, for one secret of the process at a
    // time; false where the allocator does not tell of its frees.
    bool watchFreedBlocks();
    // The blocks freed with a copy in them since `watchFreedBlocks`.
    qsizetype freedCopies() const;

private:
    // The allocator's hook, told of each block before it is freed.
    static void countFreed(const void* block);

    QByteArray m_masked;
    bool m_watching = false;
};

} // namespace quillmar::test
