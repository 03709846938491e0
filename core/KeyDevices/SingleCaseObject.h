#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include "base/EnumTable.h"
#include "core/Foundation/DecodingError.h"

namespace quillmar {

// The stored form of a state without associated values: an object whose one key is the case's raw
// text and whose value is an empty object, {"needsRepair":{}}.
template <TabledEnum E> QJsonObject singleCaseObject(E value)
{
    return QJsonObject { { rawValue(value).toString(), QJsonObject() } };
}

// Throws DecodingError for anything but one known key holding an object.
template <TabledEnum E> E caseFromSingleCaseObject(const QJsonValue& value)
{
    if (!value.isObject()) {
        throw DecodingError::typeMismatch({}, QStringLiteral("Expected to decode a dictionary."));
    }
    const QJsonObject object = value.toObject();
    if (object.size() != 1) {
        throw DecodingError::typeMismatch({}, QStringLiteral("Invalid number of keys found, expected one."));
    }
    const QString key = object.constBegin().key();
    if (!object.constBegin().value().isObject()) {
        throw DecodingError::typeMismatch({ key }, QStringLiteral("Expected to decode a dictionary."));
    }
    if (const std::optional<E> result = enumFromRawValue<E>(QStringView(key))) {
        return *result;
    }
    throw DecodingError::dataCorrupted({}, QStringLiteral("Unknown case ") + key);
}

} // namespace quillmar
