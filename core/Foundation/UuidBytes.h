#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QUuid>
#include <QtGlobal>

namespace quillmar {

// The 16 bytes of `uuid` in the order of the digit pairs of its text form.
inline QByteArray uuidData(const QUuid& uuid)
{
    return uuid.toRfc4122();
}

// The UUID made of exactly 16 bytes, in order; any other length gives none.
inline std::optional<QUuid> uuidFromData(QByteArrayView data)
{
    if (data.size() != 16) {
        return std::nullopt;
    }
    return QUuid::fromRfc4122(data);
}

// Reads up to eight bytes from `fromIndex`, most significant first: the byte at fromIndex + k
// supplies bits 63 - 8k down to 56 - 8k. As many bytes are read as the input holds, eight at most;
// the low-order bytes not read, and any position past the end, count as zero.
inline quint64 uint64FromBytes(QByteArrayView bytes, qsizetype fromIndex = 0)
{
    const qsizetype count = std::min<qsizetype>(8, bytes.size());
    quint64 value = 0;
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype position = fromIndex + k;
        if (position < 0 || position >= bytes.size()) {
            break;
        }
        value |= quint64(quint8(bytes[position])) << (56 - 8 * k);
    }
    return value;
}

} // namespace quillmar
