#pragma once

#include <optional>

#include <QJsonValue>
#include <QString>

namespace quillmar {

// A key device's serial number: six bytes as colon-separated hexadecimal ("A1:B2:C3:D4:E5:F6").
// On the wire it is that text, as one JSON string.
class SerialNumber {
public:
    // Accepts only the six-byte colon-separated form, digits in either letter case.
    static std::optional<SerialNumber> fromText(const QString& text);

    const QString& text() const { return m_text; }

    // The last two groups joined ("E5F6"): the short form a lock uses to name a key.
    QString last4DigitSerialNumber() const;

    // Fails with "Invalid Serial Number format: " and the text for anything but the six-byte form.
    static SerialNumber fromJsonValue(const QJsonValue& value);
    QJsonValue toJsonValue() const { return m_text; }

    friend bool operator==(const SerialNumber&, const SerialNumber&) = default;

private:
    explicit SerialNumber(QString text)
        : m_text(std::move(text))
    {
    }

    QString m_text;
};

} // namespace quillmar
