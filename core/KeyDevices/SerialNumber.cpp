#include "core/KeyDevices/SerialNumber.h"

#include <QStringList>

#include "core/Crypto/Bytes.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/Graphemes.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

namespace {

constexpr qsizetype SerialNumberLength = 6;
const QString ProductPrefix = QStringLiteral("QM");

// The serial's own groups: the text's components without the product prefix and its model byte.
QStringList serialComponents(const QString& text)
{
    QStringList components = text.split(u':');
    if (components.size() == SerialNumberLength + 2 && components.constFirst() == ProductPrefix) {
        components.remove(0, 2);
    }
    return components;
}

std::optional<QByteArray> serialBytes(const QString& text)
{
    const QStringList components = serialComponents(text);
    if (components.size() != SerialNumberLength) {
        return std::nullopt;
    }
    return Bytes::hexStringToData(components.join(QString()));
}

bool isValidText(const QString& text)
{
    const std::optional<QByteArray> bytes = serialBytes(text);
    return bytes && bytes->size() == SerialNumberLength;
}

} // namespace

std::optional<SerialNumber> SerialNumber::fromData(QByteArrayView bytes)
{
    if (bytes.size() != SerialNumberLength) {
        return std::nullopt;
    }
    return SerialNumber(Bytes::hexadecimalString(bytes, 2, u":"));
}

std::optional<SerialNumber> SerialNumber::fromString(const QString& text)
{
    if (!isValidText(text)) {
        return std::nullopt;
    }
    return SerialNumber(text);
}

std::optional<SerialNumber> SerialNumber::fromNoncolonString(const QString& text)
{
    // Pairs of user-perceived characters, so that a colon never lands inside one.
    const QStringList characters = Graphemes::of(text);
    if (characters.isEmpty() || characters.size() % 2 != 0) {
        return fromString(text);
    }
    QStringList pairs;
    for (qsizetype i = 0; i < characters.size(); i += 2) {
        pairs.append(characters[i] + characters[i + 1]);
    }
    return fromString(pairs.join(u':'));
}

SerialNumber SerialNumber::random()
{
    return *fromData(SecureRandom::randomBytes(SerialNumberLength));
}

QByteArray SerialNumber::data() const
{
    return serialBytes(m_text).value_or(QByteArray());
}

QString SerialNumber::last4DigitSerialNumber() const
{
    const QStringList groups = m_text.split(u':');
    return groups.mid(groups.size() - 2).join(QString());
}

FobUid SerialNumber::uid() const
{
    const QByteArray bytes = Bytes::hexStringToData(last4DigitSerialNumber()).value_or(QByteArray());
    const auto byteAt = [&bytes](qsizetype index) { return index < bytes.size() ? quint8(bytes[index]) : quint8(0); };
    return FobUid(quint16(byteAt(0) << 8 | byteAt(1)));
}

SerialNumber SerialNumber::fromJsonValue(const QJsonValue& value)
{
    const QString text = json::decode<QString>(value);
    if (auto serial = fromString(text)) {
        return *serial;
    }
    throw DecodingError::dataCorrupted({}, QStringLiteral("Invalid Serial Number format: ") + text);
}

} // namespace quillmar
