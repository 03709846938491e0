#include "core/Networking/AnswerBody.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>

namespace quillmar {

namespace {

// Smaller answers are left to the allocator's ordinary pages.
constexpr qsizetype HugePageAnswerSize = qsizetype(4) << 20;
constexpr std::uintptr_t HugePageSize = std::uintptr_t(2) << 20;

} // namespace

void reserveAnswerBody(QByteArray& body, qsizetype capacity)
{
    if (body.capacity() >= capacity) {
        return;
    }
    if (capacity < HugePageAnswerSize) {
        body.reserve(capacity);
        return;
    }
    // The advice is taken before the first byte is written, so the text received so far is moved
    // into the new room by hand, after it.
    QByteArray grown;
    grown.reserve(capacity);
    // Only the whole huge pages of the new room: advice on memory around it, which the allocator may
    // hand to others, would change nothing that matters, but is none of ours.
    const auto start = (reinterpret_cast<std::uintptr_t>(grown.data()) + HugePageSize - 1) & ~(HugePageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(grown.data() + grown.capacity()) & ~(HugePageSize - 1);
    if (end > start) {
        // Advice only: where the system declines, the room is still there, in ordinary pages.
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
    grown.append(body);
    body = std::move(grown);
}

QByteArray readAnswerBody(QIODevice& device)
{
    const qint64 available = std::max<qint64>(device.bytesAvailable(), 0);
    QByteArray body;
    reserveAnswerBody(body, qsizetype(available) + AnswerBodySlack);
    body.resize(qsizetype(available));
    const qint64 read = device.read(body.data(), available);
    body.resize(qsizetype(std::max<qint64>(read, 0)));
    // A device that counted less than it had: the rest is appended, the room then left to growth.
    body.append(device.readAll());
    return body;
}

void appendAnswerBody(QIODevice& device, QByteArray& body, qint64 most)
{
    const qint64 available = std::clamp<qint64>(device.bytesAvailable(), 0, std::max<qint64>(most, 0));
    const qsizetype needed = body.size() + qsizetype(available) + AnswerBodySlack;
    if (body.capacity() < needed) {
        // Grows by half again at least, so an answer read in many pieces is copied a few times only.
        reserveAnswerBody(body, std::max(needed, body.capacity() + body.capacity() / 2));
    }
    const qsizetype start = body.size();
    body.resize(start + qsizetype(available));
    const qint64 read = device.read(body.data() + start, available);
    body.resize(start + qsizetype(std::max<qint64>(read, 0)));
}

} // namespace quillmar
