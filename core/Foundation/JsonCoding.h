#pragma once

#include <concepts>
#include <limits>
#include <optional>
#include <tuple>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include "base/EnumTable.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/LowercaseUUID.h"
#include "core/Foundation/TypesafeWrapper.h"

// The JSON conventions of every record in the product, in one place.
//
// A record lists its fields once (`fields()`, see `Field` below) and the coder reads and writes it;
// only a record with logic of its own writes `static T fromJson(const QJsonObject&)` and/or
// `QJsonObject toJson() const`. Enumerations are tabled (base/EnumTable.h); other single values may
// offer `fromJsonValue`/`toJsonValue`. Fields are read and written through `json::field`,
// `json::optionalField` and `json::put`, which know the conventions:
// - dates are seconds since 2001-01-01 00:00 UTC, or milliseconds since 1970 where a decoder asks;
// - bytes are standard base64 (lenient decoders skip characters outside the alphabet);
// - identifiers are lower-case UUID text and typed wrappers encode as their bare value;
// - a map keyed by typed identifiers is one array alternating keys and values;
// - `FailableDecodable` turns a malformed element into absence and a log line.
namespace quillmar::json {

enum class DateEncoding { SecondsSince2001, MillisecondsSince1970 };

// 2001-01-01 00:00:00 UTC, the origin of seconds-since-2001 dates, in milliseconds since 1970.
inline constexpr qint64 ReferenceDateMsecs = 978307200000LL;

struct CodingOptions {
    CodingOptions(DateEncoding dateEncoding = DateEncoding::SecondsSince2001, bool lenient = false)
        : dates(dateEncoding)
        , lenientBase64(lenient)
    {
    }

    DateEncoding dates = DateEncoding::SecondsSince2001;
    bool lenientBase64 = false;
    // A decoder that reports undecodable base64 its own way: the error's description (the default
    // one when empty) and a hook that sees the offending text before the error is thrown.
    QString invalidBase64Description;
    void (*invalidBase64Hook)(const QString& text) = nullptr;
};

// The options in force on this thread; the default ones unless a scope overrides them.
const CodingOptions& currentOptions();

// Overrides the options for the current thread while it lives (decoding is synchronous).
class OptionsScope {
public:
    explicit OptionsScope(CodingOptions options);
    ~OptionsScope();
    OptionsScope(const OptionsScope&) = delete;
    OptionsScope& operator=(const OptionsScope&) = delete;

private:
    CodingOptions m_previous;
};

template <typename T> struct Coder;

// A record is written as a JSON object (`toJson`), read from one (`fromJson`), or both; request
// bodies only go out and answers only come in.
template <typename T>
concept EncodableRecord = requires(const T& value)
{
    {
        value.toJson()
        } -> std::same_as<QJsonObject>;
};

template <typename T>
concept DecodableRecord = requires(const QJsonObject& object)
{
    {
        T::fromJson(object)
        } -> std::same_as<T>;
};

template <typename T>
concept Record = EncodableRecord<T> || DecodableRecord<T>;

template <typename T>
concept SingleValue = requires(const T& value, const QJsonValue& json)
{
    {
        T::fromJsonValue(json)
        } -> std::same_as<T>;
    {
        value.toJsonValue()
        } -> std::same_as<QJsonValue>;
};

template <typename T> QJsonValue encode(const T& value)
{
    return Coder<T>::encode(value);
}

template <typename T> T decode(const QJsonValue& value)
{
    return Coder<T>::decode(value);
}

QString typeDescription(const QJsonValue& value);
[[noreturn]] void throwTypeMismatch(const char* expected, const QJsonValue& value);

// Reads `key` of `object`; a missing key is a keyNotFound error, a bad value names the key in its path.
template <typename T> T field(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd()) {
        throw DecodingError::keyNotFound({}, key);
    }
    if (it->isNull() && !std::is_same_v<T, QJsonValue>) {
        throw DecodingError::valueNotFound({ key }, QStringLiteral("Expected a value but found null instead."));
    }
    try {
        return decode<T>(*it);
    } catch (const DecodingError& error) {
        throw error.prefixed(key);
    }
}

// Reads `key` of `object`; absent or null reads as no value.
template <typename T> std::optional<T> optionalField(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull()) {
        return std::nullopt;
    }
    try {
        return decode<T>(*it);
    } catch (const DecodingError& error) {
        throw error.prefixed(key);
    }
}

// Writes `key`; an empty optional leaves the key out, as the platform encoder does.
template <typename T> void put(QJsonObject& object, const QString& key, const T& value)
{
    object.insert(key, encode(value));
}

template <typename T> void put(QJsonObject& object, const QString& key, const std::optional<T>& value)
{
    if (value) {
        object.insert(key, encode(*value));
    }
}

// Compact UTF-8 JSON of an object or array.
QByteArray toBytes(const QJsonValue& value);

// Parses JSON text; malformed text is a dataCorrupted error. A caller that hands its text over (moves
// it in) lets it go as soon as the parser has its own copy, where one is needed.
QJsonValue parse(QByteArray bytes);

// The JSON text with each U+FEFF that opens a string written as JSON's escape for it, which Qt's
// reader keeps where it would drop the raw character. A text with no such mark comes back as it is,
// its bytes shared; another is written once into a new buffer.
QByteArray escapingByteOrderMarks(QByteArray text);

// The value of a hexadecimal digit of a JSON unicode escape, in either case; -1 for any other character.
constexpr int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

template <typename T> QByteArray encodeToBytes(const T& value)
{
    return toBytes(encode(value));
}

template <typename T> T decodeFromBytes(const QByteArray& bytes)
{
    return decode<T>(parse(bytes));
}

// Key conversion of decoders that read snake_case answers: "vault_session_id" -> "vaultSessionId".
QString camelCaseFromSnakeCase(const QString& key);
QJsonValue convertKeysFromSnakeCase(const QJsonValue& value);

// Dates and bytes in the forms the options choose.
QJsonValue encodeDate(const QDateTime& date);
QDateTime decodeDate(const QJsonValue& value);
// Standard padded base64 (whole groups of four, "=" only at the end); `lenient` first skips every
// character outside the alphabet, so it takes every text the strict reading takes, as the same bytes.
// Anything else throws DecodingError.
QByteArray decodeBase64(const QString& text, bool lenient);
// Standard padded base64 read straight from its ASCII characters; nothing when the text is anything
// else (`decodeBase64` then judges it). Reads what `decodeBase64` reads from such text.
std::optional<QByteArray> decodeStrictBase64(QByteArrayView ascii);

// The written forms that the coder shares with the dictionary records of the vault's payloads
// (RecordCodecs.h): an identifier is lower-case UUID text and bytes are standard base64 (see
// `decodeBase64` for reading). Both count millisecond dates with `millisecondsSince1970` and
// `dateFromMillisecondsSince1970` (DateExtensions.h).
QString idText(const LowercaseUUID& id);
std::optional<LowercaseUUID> idFromText(QStringView text);
QString base64Text(const QByteArray& bytes);

// ---- Field tables -------------------------------------------------------------------------------

// One member of a record and the key it travels under. `dates` fixes the form of a date field that
// is only ever read or written one way, whatever the decoder in use says.
template <typename Record, typename Member> struct Field {
    QStringView key;
    Member Record::*member;
    std::optional<DateEncoding> dates = std::nullopt;
};

template <typename Record, typename Member> Field(QStringView, Member Record::*) -> Field<Record, Member>;
template <typename Record, typename Member> Field(QStringView, Member Record::*, DateEncoding) -> Field<Record, Member>;

// A record that lists its fields once, as `static constexpr auto fields()` returning a tuple of
// `Field`s; the coder below reads and writes it. A `std::optional` member is an optional key: left
// out when empty, absent or null when read. Reading starts from a default-constructed record.
template <typename T>
concept FieldRecord = requires
{
    std::tuple_size<decltype(T::fields())>::value;
};

namespace detail {

template <typename T> struct IsOptional : std::false_type {
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
};

template <typename Target, typename Record, typename Member>
void writeField(QJsonObject& object, const Target& record, const Field<Record, Member>& entry)
{
    std::optional<OptionsScope> scope;
    if (entry.dates) {
        CodingOptions options = currentOptions();
        options.dates = *entry.dates;
        scope.emplace(options);
    }
    put(object, entry.key.toString(), record.*entry.member);
}

template <typename Target, typename Record, typename Member>
void readField(const QJsonObject& object, Target& record, const Field<Record, Member>& entry)
{
    std::optional<OptionsScope> scope;
    if (entry.dates) {
        CodingOptions options = currentOptions();
        options.dates = *entry.dates;
        scope.emplace(options);
    }
    if constexpr (IsOptional<Member>::value) {
        record.*entry.member = optionalField<typename Member::value_type>(object, entry.key.toString());
    } else {
        record.*entry.member = field<Member>(object, entry.key.toString());
    }
}

} // namespace detail

// What can be written as a JSON object: a field record or one with its own `toJson`.
template <typename T>
concept Encodable = EncodableRecord<T> || FieldRecord<T>;

template <FieldRecord T> QJsonObject encodeFields(const T& record)
{
    QJsonObject object;
    std::apply([&](const auto&... fields) { (detail::writeField(object, record, fields), ...); }, T::fields());
    return object;
}

template <FieldRecord T> T decodeFields(const QJsonObject& object)
{
    T record = T(); // value-initialised: members with explicit default constructors too
    std::apply([&](const auto&... fields) { (detail::readField(object, record, fields), ...); }, T::fields());
    return record;
}

// ---- Coders -------------------------------------------------------------------------------------

template <> struct Coder<QJsonValue> {
    static QJsonValue encode(const QJsonValue& value) { return value; }
    static QJsonValue decode(const QJsonValue& value) { return value; }
};

template <> struct Coder<QJsonObject> {
    static QJsonValue encode(const QJsonObject& value) { return value; }
    static QJsonObject decode(const QJsonValue& value)
    {
        if (!value.isObject()) {
            throwTypeMismatch("a dictionary", value);
        }
        return value.toObject();
    }
};

template <> struct Coder<bool> {
    static QJsonValue encode(bool value) { return value; }
    static bool decode(const QJsonValue& value)
    {
        if (!value.isBool()) {
            throwTypeMismatch("a Bool", value);
        }
        return value.toBool();
    }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct Coder<T> {
    static QJsonValue encode(T value) { return static_cast<qint64>(value); }
    static T decode(const QJsonValue& value)
    {
        if (!value.isDouble()) {
            throwTypeMismatch("an integer", value);
        }
        const double number = value.toDouble();
        const qint64 integer = value.toInteger(std::numeric_limits<qint64>::min());
        if (static_cast<double>(integer) != number || integer < static_cast<qint64>(std::numeric_limits<T>::min())
            || (integer > 0 && static_cast<quint64>(integer) > static_cast<quint64>(std::numeric_limits<T>::max()))) {
            throw DecodingError::dataCorrupted(
                {}, QStringLiteral("Number %1 does not fit the integer type.").arg(number));
        }
        return static_cast<T>(integer);
    }
};

template <std::floating_point T> struct Coder<T> {
    static QJsonValue encode(T value) { return static_cast<double>(value); }
    static T decode(const QJsonValue& value)
    {
        if (!value.isDouble()) {
            throwTypeMismatch("a number", value);
        }
        return static_cast<T>(value.toDouble());
    }
};

template <> struct Coder<QString> {
    static QJsonValue encode(const QString& value) { return value; }
    static QString decode(const QJsonValue& value)
    {
        if (!value.isString()) {
            throwTypeMismatch("a String", value);
        }
        return value.toString();
    }
};

template <> struct Coder<QByteArray> {
    static QJsonValue encode(const QByteArray& value) { return base64Text(value); }
    static QByteArray decode(const QJsonValue& value)
    {
        return decodeBase64(Coder<QString>::decode(value), currentOptions().lenientBase64);
    }
};

template <> struct Coder<QDateTime> {
    static QJsonValue encode(const QDateTime& value) { return encodeDate(value); }
    static QDateTime decode(const QJsonValue& value) { return decodeDate(value); }
};

template <> struct Coder<LowercaseUUID> {
    static QJsonValue encode(const LowercaseUUID& value) { return idText(value); }
    static LowercaseUUID decode(const QJsonValue& value)
    {
        const QString text = Coder<QString>::decode(value);
        if (auto id = idFromText(text)) {
            return *id;
        }
        throw DecodingError::dataCorrupted({}, QStringLiteral("Can't convert string to UUID: ") + text);
    }
};

template <typename Value, typename Tag> struct Coder<TypesafeWrapper<Value, Tag>> {
    static QJsonValue encode(const TypesafeWrapper<Value, Tag>& value)
    {
        return Coder<Value>::encode(value.rawValue());
    }
    static TypesafeWrapper<Value, Tag> decode(const QJsonValue& value)
    {
        return TypesafeWrapper<Value, Tag>(Coder<Value>::decode(value));
    }
};

template <FieldRecord T>
requires(!Record<T>) struct Coder<T> {
    static QJsonValue encode(const T& value) { return encodeFields(value); }
    static T decode(const QJsonValue& value) { return decodeFields<T>(Coder<QJsonObject>::decode(value)); }
};

// A tabled enumeration travels as its raw value. An unknown raw value reads as the table's fallback
// case, or fails the record where the enumeration has none.
template <TabledEnum E> struct Coder<E> {
    using Raw = EnumRawValue<E>;

    static QJsonValue encode(E value)
    {
        if constexpr (std::integral<Raw>) {
            return static_cast<qint64>(rawValue(value));
        } else {
            return rawValue(value).toString();
        }
    }
    static E decode(const QJsonValue& value)
    {
        if constexpr (std::integral<Raw>) {
            const qint64 raw = Coder<qint64>::decode(value);
            if (const auto result = enumTable<E>.fromRaw(raw)) {
                return *result;
            }
            throw DecodingError::dataCorrupted({},
                QStringLiteral("Cannot initialize %1 from invalid Int value %2").arg(enumTable<E>.typeName).arg(raw));
        } else {
            const QString raw = Coder<QString>::decode(value);
            if (const auto result = enumTable<E>.fromRaw(QStringView(raw))) {
                return *result;
            }
            throw DecodingError::dataCorrupted({},
                QStringLiteral("Cannot initialize %1 from invalid String value %2").arg(enumTable<E>.typeName, raw));
        }
    }
};

template <Record T> struct Coder<T> {
    static QJsonValue encode(const T& value) requires EncodableRecord<T> { return value.toJson(); }
    static T decode(const QJsonValue& value) requires DecodableRecord<T>
    {
        return T::fromJson(Coder<QJsonObject>::decode(value));
    }
};

template <SingleValue T>
requires(!Record<T>) struct Coder<T> {
    static QJsonValue encode(const T& value) { return value.toJsonValue(); }
    static T decode(const QJsonValue& value) { return T::fromJsonValue(value); }
};

template <typename T> struct Coder<std::optional<T>> {
    static QJsonValue encode(const std::optional<T>& value) { return value ? Coder<T>::encode(*value) : QJsonValue(); }
    static std::optional<T> decode(const QJsonValue& value)
    {
        if (value.isNull() || value.isUndefined()) {
            return std::nullopt;
        }
        return Coder<T>::decode(value);
    }
};

template <typename T> struct Coder<QList<T>> {
    static QJsonValue encode(const QList<T>& values)
    {
        QJsonArray array;
        for (const T& value : values) {
            array.append(Coder<T>::encode(value));
        }
        return array;
    }
    static QList<T> decode(const QJsonValue& value)
    {
        if (!value.isArray()) {
            throwTypeMismatch("an array", value);
        }
        const QJsonArray array = value.toArray();
        QList<T> values;
        values.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            try {
                values.append(Coder<T>::decode(array.at(i)));
            } catch (const DecodingError& error) {
                throw error.prefixed(QStringLiteral("Index %1").arg(i));
            }
        }
        return values;
    }
};

// Maps keyed by text are JSON objects.
template <typename V> struct Coder<QMap<QString, V>> {
    static QJsonValue encode(const QMap<QString, V>& map)
    {
        QJsonObject object;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            object.insert(it.key(), Coder<V>::encode(it.value()));
        }
        return object;
    }
    static QMap<QString, V> decode(const QJsonValue& value)
    {
        const QJsonObject object = Coder<QJsonObject>::decode(value);
        QMap<QString, V> map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            try {
                map.insert(it.key(), Coder<V>::decode(it.value()));
            } catch (const DecodingError& error) {
                throw error.prefixed(it.key());
            }
        }
        return map;
    }
};

// Maps keyed by anything else (typed identifiers) are one array alternating keys and values.
template <typename K, typename V>
requires(!std::same_as<K, QString>) struct Coder<QMap<K, V>> {
    static QJsonValue encode(const QMap<K, V>& map)
    {
        QJsonArray array;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            array.append(Coder<K>::encode(it.key()));
            array.append(Coder<V>::encode(it.value()));
        }
        return array;
    }
    static QMap<K, V> decode(const QJsonValue& value)
    {
        if (!value.isArray()) {
            throwTypeMismatch("an array of alternating keys and values", value);
        }
        const QJsonArray array = value.toArray();
        if (array.size() % 2 != 0) {
            throw DecodingError::dataCorrupted(
                {}, QStringLiteral("Expected collection of key-value pairs; encountered odd-length array instead."));
        }
        QMap<K, V> map;
        for (qsizetype i = 0; i < array.size(); i += 2) {
            try {
                map.insert(Coder<K>::decode(array.at(i)), Coder<V>::decode(array.at(i + 1)));
            } catch (const DecodingError& error) {
                throw error.prefixed(QStringLiteral("Index %1").arg(i));
            }
        }
        return map;
    }
};

} // namespace quillmar::json
