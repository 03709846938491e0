#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

// The coder of a record that only ever arrives: it reads the record from a JSON object and has no
// encoder. A record opts in with `template <> struct json::Coder<T> : DecodeOnlyCoder<T> {};`.
template <typename T> struct DecodeOnlyCoder {
    static T decode(const QJsonValue& value) { return T::fromJson(json::Coder<QJsonObject>::decode(value)); }
};

} // namespace quillmar
