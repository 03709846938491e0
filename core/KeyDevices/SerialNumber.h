#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include "core/Foundation/TypesafeWrapper.h"

namespace quillmar {

class Fob;
// The 16 bits by which a fob names itself in its advertisement.
using FobUid = TypesafeWrapper<quint16, Fob>;

// A key device's serial number: six bytes as colon-separated hexadecimal ("0A:1B:2C:3D:4E:5F"),
// optionally behind the product prefix "QM:xx:". The text is kept exactly as accepted; comparison
// ignores letter case. On the wire it is that text, as one JSON string.
class SerialNumber {
public:
    // Six bytes as upper-case hex pairs joined by ":"; nothing for any other length.
    static std::optional<SerialNumber> fromData(QByteArrayView bytes);
    // The text unchanged, when its six components (after an exact "QM" prefix of two) hold six bytes.
    static std::optional<SerialNumber> fromString(const QString& text);
    // "0A1B2C3D4E5F" with a ":" after every second character; a text of odd length is read as it is.
    static std::optional<SerialNumber> fromNoncolonString(const QString& text);
    static SerialNumber random();

    const QString& text() const { return m_text; }
    const QString& description() const { return m_text; }
    // The six serial bytes, read from the groups after any product prefix.
    QByteArray data() const;
    QByteArray id() const { return data(); }

    // The last two groups joined ("4E5F"), case as written: the short form a lock uses to name a key.
    QString last4DigitSerialNumber() const;
    // The bytes of the last two groups as a big-endian number: 0x4E5F for the example above.
    FobUid uid() const;

    // Fails with "Invalid Serial Number format: " and the text for anything but a valid form.
    static SerialNumber fromJsonValue(const QJsonValue& value);
    QJsonValue toJsonValue() const { return m_text; }

    friend bool operator==(const SerialNumber& a, const SerialNumber& b) { return a == b.m_text; }
    friend bool operator==(const SerialNumber& a, const QString& text)
    {
        return a.m_text.compare(text, Qt::CaseInsensitive) == 0;
    }

private:
    explicit SerialNumber(QString text)
        : m_text(std::move(text))
    {
    }

    QString m_text;
};

// By the bytes, so texts that differ only in letter case hash alike.
inline size_t qHash(const SerialNumber& serial, size_t seed = 0) noexcept
{
    return qHash(serial.data(), seed);
}

} // namespace quillmar
