#include "core/KeyDevices/KeyLockId.h"

#include <QStringList>

#include "core/Crypto/Bytes.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

std::optional<KeyLockId> KeyLockId::fromData(QByteArrayView bytes)
{
    if (bytes.size() != 6) {
        return std::nullopt;
    }
    return KeyLockId { Bytes::toHexString(bytes.first(4)).toUpper(), Bytes::toHexString(bytes.sliced(4)).toUpper() };
}

KeyLockId KeyLockId::fromJsonValue(const QJsonValue& value)
{
    const QStringList pieces = json::decode<QString>(value).split(u':', Qt::SkipEmptyParts);
    if (pieces.size() != 2) {
        throw DecodingError::dataCorrupted({}, QStringLiteral("Invalid ID"));
    }
    return { pieces[0], pieces[1] };
}

} // namespace quillmar
