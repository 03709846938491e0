#include "app/LegacyBridge/LegacyRequestFields.h"

#include <cmath>
#include <limits>

#include "app/BridgeProtocol/BridgeCredentialRecords.h"
#include "core/Foundation/DecodingError.h"

namespace quillmar {

namespace {

QJsonValue requiredValue(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        throw DecodingError::keyNotFound({}, key);
    }
    return value;
}

} // namespace

QJsonObject LegacyRequestFields::dataObject(const QByteArray& frame)
{
    return objectField(BridgeCredentialRecords::payloadObject(frame), QStringLiteral("data"));
}

QJsonObject LegacyRequestFields::objectField(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = requiredValue(object, key);
    if (!value.isObject()) {
        throw DecodingError::typeMismatch({ key }, QStringLiteral("Expected to decode Dictionary."));
    }
    return value.toObject();
}

bool LegacyRequestFields::boolField(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = requiredValue(object, key);
    if (!value.isBool()) {
        throw DecodingError::typeMismatch({ key }, QStringLiteral("Expected to decode Bool."));
    }
    return value.toBool();
}

int LegacyRequestFields::intField(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = requiredValue(object, key);
    const double number = value.toDouble();
    const bool whole = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()
        && std::trunc(number) == number;
    if (!value.isDouble() || !whole) {
        throw DecodingError::typeMismatch({ key }, QStringLiteral("Expected to decode Int."));
    }
    return static_cast<int>(number);
}

} // namespace quillmar
