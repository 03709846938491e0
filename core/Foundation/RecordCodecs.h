#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

#include "core/Foundation/DateExtensions.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Foundation/TypesafeWrapper.h"

namespace quillmar {

// Field codecs of the dictionary records that hold the vault's payloads. A record keeps its fields
// as raw values in a string-keyed dictionary; each field reads through `RecordCodec<T>::decode`,
// which turns any unusable raw value into absence and never throws, and writes through
// `RecordCodec<T>::encode`, where absence is an undefined value (no entry).
template <typename T> struct RecordCodec;

// Typed identifiers are kept as lower-case UUID text.
template <typename Tag> struct RecordCodec<TypesafeWrapper<LowercaseUUID, Tag>> {
    using Id = TypesafeWrapper<LowercaseUUID, Tag>;

    static std::optional<Id> decode(const QJsonValue& value)
    {
        if (!value.isString()) {
            return std::nullopt;
        }
        const std::optional<LowercaseUUID> id = json::idFromText(value.toString());
        return id ? std::optional<Id>(Id(*id)) : std::nullopt;
    }
    static QJsonValue encode(const std::optional<Id>& id)
    {
        return id ? QJsonValue(json::idText(id->rawValue())) : QJsonValue(QJsonValue::Undefined);
    }
};

// Dates are kept as whole milliseconds since 1970; a number with a fraction is no date.
template <> struct RecordCodec<QDateTime> {
    static std::optional<QDateTime> decode(const QJsonValue& value)
    {
        if (!value.isDouble()) {
            return std::nullopt;
        }
        // Zero, the fallback, is also a whole number; compare to tell them apart.
        const qint64 milliseconds = value.toInteger();
        if (double(milliseconds) != value.toDouble()) {
            return std::nullopt;
        }
        return dateFromMillisecondsSince1970(milliseconds);
    }
    static QJsonValue encode(const std::optional<QDateTime>& date)
    {
        return date && date->isValid() ? QJsonValue(millisecondsSince1970(*date)) : QJsonValue(QJsonValue::Undefined);
    }
};

// Bytes are kept as standard Base64; characters outside the alphabet are skipped when reading.
template <> struct RecordCodec<QByteArray> {
    static std::optional<QByteArray> decode(const QJsonValue& value)
    {
        if (!value.isString()) {
            return std::nullopt;
        }
        try {
            return json::decodeBase64(value.toString(), true);
        } catch (const DecodingError&) {
            return std::nullopt;
        }
    }
    static QJsonValue encode(const std::optional<QByteArray>& bytes)
    {
        return bytes ? QJsonValue(json::base64Text(*bytes)) : QJsonValue(QJsonValue::Undefined);
    }
};

// A whole dictionary record from JSON bytes, built by `Record::fromDictionary(const QJsonObject&)`.
// Malformed JSON throws the parser's error; JSON that is not a dictionary throws valueNotFound.
template <typename Record> Record decodeRecord(const QByteArray& bytes)
{
    const QJsonValue value = json::parse(bytes);
    if (!value.isObject()) {
        throw DecodingError::valueNotFound({}, QStringLiteral("Data is not JSON dictionary"));
    }
    return Record::fromDictionary(value.toObject());
}

} // namespace quillmar
