#pragma once

#include <algorithm>
#include <iterator>

#include <QList>
#include <QtGlobal>

namespace quillmar {

// Cuts `list` into consecutive chunks of `size` elements; the last chunk holds the remainder. A size
// below 1 gives no chunks.
template <typename Container> QList<Container> chunked(const Container& list, qsizetype size)
{
    QList<Container> chunks;
    if (size < 1) {
        return chunks;
    }
    const auto length = static_cast<qsizetype>(std::size(list));
    chunks.reserve((length + size - 1) / size);
    for (qsizetype start = 0; start < length; start += size) {
        const qsizetype end = std::min(start + size, length);
        chunks.append(Container(std::next(std::begin(list), start), std::next(std::begin(list), end)));
    }
    return chunks;
}

} // namespace quillmar
