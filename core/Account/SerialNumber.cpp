#include "core/Account/SerialNumber.h"

#include <QRegularExpression>

#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

std::optional<SerialNumber> SerialNumber::fromText(const QString& text)
{
    static const QRegularExpression format(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    if (!format.match(text).hasMatch()) {
        return std::nullopt;
    }
    return SerialNumber(text);
}

QString SerialNumber::last4DigitSerialNumber() const
{
    const QStringList groups = m_text.split(u':');
    return groups.mid(groups.size() - 2).join(QString());
}

SerialNumber SerialNumber::fromJsonValue(const QJsonValue& value)
{
    const QString text = json::decode<QString>(value);
    if (auto serial = fromText(text)) {
        return *serial;
    }
    throw DecodingError::dataCorrupted({}, QStringLiteral("Invalid Serial Number format: ") + text);
}

} // namespace quillmar
