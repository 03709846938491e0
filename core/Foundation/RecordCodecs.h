#pragma once

#include <concepts>
#include <limits>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include "base/EnumTable.h"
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

namespace detail {

// The whole number a JSON number holds; none for anything else (a fraction, text, out of range).
inline std::optional<qint64> recordWholeNumber(const QJsonValue& value)
{
    if (!value.isDouble()) {
        return std::nullopt;
    }
    // toInteger() falls back to 0 for a fraction or a number beyond 64 bits; compare to tell them apart.
    const qint64 number = value.toInteger();
    if (double(number) != value.toDouble()) {
        return std::nullopt;
    }
    return number;
}

} // namespace detail

// Texts are kept as they are; any other JSON value is no text.
template <> struct RecordCodec<QString> {
    static std::optional<QString> decode(const QJsonValue& value)
    {
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    }
    static QJsonValue encode(const std::optional<QString>& text)
    {
        return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Undefined);
    }
};

// Flags are JSON booleans; other clients also store them as the numbers 1 and 0.
template <> struct RecordCodec<bool> {
    static std::optional<bool> decode(const QJsonValue& value)
    {
        if (value.isBool()) {
            return value.toBool();
        }
        const std::optional<qint64> number = detail::recordWholeNumber(value);
        if (number == 1 || number == 0) {
            return *number == 1;
        }
        return std::nullopt;
    }
    static QJsonValue encode(const std::optional<bool>& flag)
    {
        return flag ? QJsonValue(*flag) : QJsonValue(QJsonValue::Undefined);
    }
};

// Unsigned 32-bit numbers (permission masks): whole numbers from 0 to 4294967295 only.
template <> struct RecordCodec<quint32> {
    static std::optional<quint32> decode(const QJsonValue& value)
    {
        const std::optional<qint64> number = detail::recordWholeNumber(value);
        if (!number || *number < 0 || *number > qint64(std::numeric_limits<quint32>::max())) {
            return std::nullopt;
        }
        return quint32(*number);
    }
    static QJsonValue encode(const std::optional<quint32>& number)
    {
        return number ? QJsonValue(qint64(*number)) : QJsonValue(QJsonValue::Undefined);
    }
};

// Counts: whole numbers within 64 bits.
template <> struct RecordCodec<qint64> {
    static std::optional<qint64> decode(const QJsonValue& value) { return detail::recordWholeNumber(value); }
    static QJsonValue encode(const std::optional<qint64>& number)
    {
        return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Undefined);
    }
};

// A tabled enumeration is kept as its raw value (a whole number or a text, as its table says). A raw
// value outside the table reads as the table's fallback case, else as none.
template <TabledEnum E> struct RecordCodec<E> {
    using Raw = EnumRawValue<E>;

    static std::optional<E> decode(const QJsonValue& value)
    {
        if constexpr (std::integral<Raw>) {
            const std::optional<qint64> number = detail::recordWholeNumber(value);
            return number ? enumFromRawValue<E>(*number) : std::nullopt;
        } else {
            if (!value.isString()) {
                return std::nullopt;
            }
            const QString text = value.toString();
            return enumFromRawValue<E>(QStringView(text));
        }
    }
    static QJsonValue encode(const std::optional<E>& value)
    {
        if (!value) {
            return QJsonValue(QJsonValue::Undefined);
        }
        if constexpr (std::integral<Raw>) {
            return QJsonValue(qint64(rawValue(*value)));
        } else {
            return QJsonValue(rawValue(*value).toString());
        }
    }
};

// A record that is itself a dictionary: made from one and handing it back unchanged.
template <typename R>
concept DictionaryRecord = std::constructible_from<R, QJsonObject> && requires(const R& record)
{
    {
        record.rawDictionary()
        } -> std::convertible_to<QJsonObject>;
};

// Nested records are kept as their dictionaries; any other JSON value is no record.
template <DictionaryRecord R> struct RecordCodec<R> {
    static std::optional<R> decode(const QJsonValue& value)
    {
        return value.isObject() ? std::optional<R>(R(value.toObject())) : std::nullopt;
    }
    static QJsonValue encode(const std::optional<R>& record)
    {
        return record ? QJsonValue(QJsonObject(record->rawDictionary())) : QJsonValue(QJsonValue::Undefined);
    }
};

// Lists are JSON arrays; an element that does not read as `T` is skipped, so one bad element costs
// only itself. A value that is not an array is no list (an empty array is an empty list).
template <typename T> struct RecordCodec<QList<T>> {
    static std::optional<QList<T>> decode(const QJsonValue& value)
    {
        if (!value.isArray()) {
            return std::nullopt;
        }
        QList<T> list;
        // A const array: iterating the temporary would detach it, copying the whole array.
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array) {
            if (std::optional<T> entry = RecordCodec<T>::decode(element)) {
                list.append(std::move(*entry));
            }
        }
        return list;
    }
    static QJsonValue encode(const std::optional<QList<T>>& list)
    {
        if (!list) {
            return QJsonValue(QJsonValue::Undefined);
        }
        QJsonArray array;
        for (const T& entry : *list) {
            array.append(RecordCodec<T>::encode(entry));
        }
        return array;
    }
};

// Counts per identifier are a JSON object from lower-case UUID text to a whole number. Entries whose
// key is no UUID or whose value is no whole number are skipped; when two keys name the same UUID in
// different letter case, the later one in the object's (sorted) key order wins.
template <typename Tag> struct RecordCodec<QMap<TypesafeWrapper<LowercaseUUID, Tag>, qint64>> {
    using Id = TypesafeWrapper<LowercaseUUID, Tag>;
    using Counts = QMap<Id, qint64>;

    static std::optional<Counts> decode(const QJsonValue& value)
    {
        if (!value.isObject()) {
            return std::nullopt;
        }
        const QJsonObject object = value.toObject();
        Counts counts;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const std::optional<LowercaseUUID> id = json::idFromText(it.key());
            const std::optional<qint64> count = detail::recordWholeNumber(it.value());
            if (id && count) {
                counts.insert(Id(*id), *count);
            }
        }
        return counts;
    }
    static QJsonValue encode(const std::optional<Counts>& counts)
    {
        if (!counts) {
            return QJsonValue(QJsonValue::Undefined);
        }
        QJsonObject object;
        for (auto it = counts->cbegin(); it != counts->cend(); ++it) {
            object.insert(json::idText(it.key().rawValue()), it.value());
        }
        return object;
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
