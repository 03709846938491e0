#pragma once

#include <optional>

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

// Reads the case from its object. Only members named by a case count, so a member another version
// added is passed over; anything but exactly one such member, holding an object, throws DecodingError.
template <TabledEnum E> E caseFromSingleCaseObject(const QJsonValue& value)
{
    if (!value.isObject()) {
        throw DecodingError::typeMismatch({}, QStringLiteral("Expected to decode a dictionary."));
    }
    const QJsonObject object = value.toObject();
    std::optional<E> found;
    QString foundKey;
    int count = 0;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (const std::optional<E> known = enumFromRawValue<E>(QStringView(it.key()))) {
            found = known;
            foundKey = it.key();
            ++count;
        }
    }
    if (count != 1) {
        throw DecodingError::typeMismatch({}, QStringLiteral("Invalid number of keys found, expected one."));
    }
    if (!object.value(foundKey).isObject()) {
        throw DecodingError::typeMismatch({ foundKey }, QStringLiteral("Expected to decode a dictionary."));
    }
    return *found;
}

} // namespace quillmar
