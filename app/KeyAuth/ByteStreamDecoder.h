#pragma once

#include <QByteArray>
#include <QString>

#include "core/KeyDevices/KeyLockId.h"

namespace quillmar {

// The unread bytes of one received key command; every read removes bytes from the front. Reads fail
// with a KeyCommandCodingError.
class ByteStreamDecoder {
public:
    explicit ByteStreamDecoder(QByteArray data)
        : m_data(std::move(data))
    {
    }

    const QByteArray& data() const { return m_data; }

    quint8 readByte();
    // Only 0x01 is true.
    bool readBool();
    // Up to the first 0x00, which is consumed; invalid UTF-8 becomes U+FFFD.
    QString readText();
    QByteArray peekBytes(qsizetype count) const;
    void skipBytes(qsizetype count) { m_data.remove(0, qMin(count, m_data.size())); }
    QByteArray remainingBytes() const { return m_data; }
    // Always six bytes of the stream.
    KeyLockId readKeyLockId();
    // Ids until the value ends; a tail shorter than one id fails.
    QList<KeyLockId> readKeyLockIds();

private:
    QByteArray m_data;
};

} // namespace quillmar
