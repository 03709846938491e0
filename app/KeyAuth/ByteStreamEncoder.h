#pragma once

#include <QByteArray>
#include <QString>

#include "core/KeyDevices/KeyLockId.h"

namespace quillmar {

// Collects the bytes of one key command; every write appends. Made for one message, then dropped.
class ByteStreamEncoder {
public:
    const QByteArray& data() const { return m_data; }

    void writeBytes(QByteArrayView bytes) { m_data.append(bytes); }
    void writeByte(quint8 byte) { m_data.append(char(byte)); }
    void writeBool(bool value) { writeByte(value ? 0x01 : 0x00); }
    // UTF-8 and a 0x00 terminator; a text with unpaired surrogates has no UTF-8 form and fails.
    void writeText(const QString& text);
    // Four lock-id bytes then two serial bytes from the id's hex texts; nothing is appended when either
    // text holds no hex digit.
    void writeKeyLockId(const KeyLockId& keyLockId);

private:
    QByteArray m_data;
};

} // namespace quillmar
