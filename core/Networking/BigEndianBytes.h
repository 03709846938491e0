#pragma once

#include <QByteArray>
#include <QtEndian>

namespace quillmar {

// An unsigned integer as its bytes, most significant first.
inline QByteArray bigEndianData(quint32 value)
{
    QByteArray bytes(sizeof(value), Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray bigEndianData(quint16 value)
{
    QByteArray bytes(sizeof(value), Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace quillmar
