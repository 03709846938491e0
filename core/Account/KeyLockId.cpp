#include "core/Account/KeyLockId.h"

#include <QStringList>

#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

std::optional<KeyLockId> KeyLockId::fromData(QByteArrayView bytes)
{
    if (bytes.size() != 6) {
        return std::nullopt;
    }
    const auto hex = [](QByteArrayView part) { return QString::fromLatin1(part.toByteArray().toHex()).toUpper(); };
    return KeyLockId{hex(bytes.first(4)), hex(bytes.sliced(4))};
}

KeyLockId KeyLockId::fromJsonValue(const QJsonValue& value)
{
    const QStringList pieces = json::decode<QString>(value).split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 2) {
        throw DecodingError::dataCorrupted({}, QStringLiteral("Invalid ID"));
    }
    return {pieces[0], pieces[1]};
}

} // namespace quillmar
