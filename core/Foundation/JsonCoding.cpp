#include "core/Foundation/JsonCoding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include <QJsonDocument>

#include "core/Foundation/DateExtensions.h"

namespace quillmar::json {

namespace {

thread_local CodingOptions t_options;

// 2001-01-01 00:00:00 UTC, the reference date of the default date encoding, in ms since 1970.
constexpr qint64 ReferenceDateMsecs = 978307200000LL;

} // namespace

const CodingOptions& currentOptions()
{
    return t_options;
}

OptionsScope::OptionsScope(CodingOptions options)
    : m_previous(t_options)
{
    t_options = options;
}

OptionsScope::~OptionsScope()
{
    t_options = m_previous;
}

QString typeDescription(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("a dictionary");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

void throwTypeMismatch(const char* expected, const QJsonValue& value)
{
    throw DecodingError::typeMismatch({},
        QStringLiteral("Expected to decode %1 but found %2 instead.")
            .arg(QLatin1String(expected), typeDescription(value)));
}

QByteArray toBytes(const QJsonValue& value)
{
    if (value.isObject()) {
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    }
    // A top-level scalar: wrap it in an array and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QJsonValue parse(const QByteArray& bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject()) {
            return document.object();
        }
        return document.array();
    }
    // QJsonDocument only takes objects and arrays at the top; retry a bare scalar inside an array.
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + bytes + ']', nullptr);
    if (wrapped.isArray() && wrapped.array().size() == 1) {
        return wrapped.array().first();
    }
    throw DecodingError::dataCorrupted({}, QStringLiteral("The given data was not valid JSON: ") + error.errorString());
}

QString camelCaseFromSnakeCase(const QString& key)
{
    // Leading and trailing underscores stay; inner ones join capitalised words.
    qsizetype first = 0;
    while (first < key.size() && key[first] == u'_') {
        ++first;
    }
    if (first == key.size()) {
        return key;
    }
    qsizetype last = key.size() - 1;
    while (last > first && key[last] == u'_') {
        --last;
    }
    const QStringList words = key.mid(first, last - first + 1).split(u'_', Qt::SkipEmptyParts);
    if (words.size() <= 1) {
        return key;
    }
    QString result = key.left(first) + words.first().toLower();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString word = words[i].toLower();
        result += word.left(1).toUpper() + word.mid(1);
    }
    return result + key.mid(last + 1);
}

namespace {

// Whether any key in the tree changes under the conversion. Answers are mostly camel case already,
// and a download answer is tens of megabytes: rebuilding it only to copy it costs more than reading it.
bool jsonCodingHasSnakeCaseKey(const QJsonValue& value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QString key = it.key();
            if (key.contains(u'_') && camelCaseFromSnakeCase(key) != key) {
                return true;
            }
            if (jsonCodingHasSnakeCaseKey(it.value())) {
                return true;
            }
        }
        return false;
    }
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array) {
            if (jsonCodingHasSnakeCaseKey(element)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

QJsonValue convertKeysFromSnakeCase(const QJsonValue& value)
{
    if (!jsonCodingHasSnakeCaseKey(value)) {
        return value;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QJsonObject converted;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            converted.insert(camelCaseFromSnakeCase(it.key()), convertKeysFromSnakeCase(it.value()));
        }
        return converted;
    }
    if (value.isArray()) {
        QJsonArray converted;
        for (const QJsonValue& element : value.toArray()) {
            converted.append(convertKeysFromSnakeCase(element));
        }
        return converted;
    }
    return value;
}

QJsonValue encodeDate(const QDateTime& date)
{
    const qint64 msecs = millisecondsSince1970(date);
    if (currentOptions().dates == DateEncoding::MillisecondsSince1970) {
        return static_cast<double>(msecs);
    }
    return static_cast<double>(msecs - ReferenceDateMsecs) / 1000.0;
}

QDateTime decodeDate(const QJsonValue& value)
{
    if (!value.isDouble()) {
        throwTypeMismatch("a date number", value);
    }
    const double number = value.toDouble();
    if (!std::isfinite(number)) {
        throw DecodingError::dataCorrupted({}, QStringLiteral("Date is not a finite number."));
    }
    const double msecs = currentOptions().dates == DateEncoding::MillisecondsSince1970
        ? number
        : number * 1000.0 + static_cast<double>(ReferenceDateMsecs);
    // About three million years either way: no real date, and far larger numbers overflow the date.
    constexpr double LatestMsecs = 1e17;
    if (std::abs(msecs) > LatestMsecs) {
        throw DecodingError::dataCorrupted({}, QStringLiteral("Date is out of range."));
    }
    return dateFromMillisecondsSince1970(static_cast<qint64>(std::llround(msecs)));
}

QString idText(const LowercaseUUID& id)
{
    return id.uuidString();
}

std::optional<LowercaseUUID> idFromText(QStringView text)
{
    return LowercaseUUID::fromString(text);
}

QString base64Text(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

namespace {

constexpr std::array<signed char, 128> jsonCodingBase64Table = [] {
    std::array<signed char, 128> table {};
    table.fill(-1);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) {
        table[std::size_t(alphabet[i])] = static_cast<signed char>(i);
    }
    return table;
}();

int jsonCodingBase64Digit(char16_t c)
{
    return c < 128 ? jsonCodingBase64Table[c] : -1;
}

int jsonCodingBase64Digit(char c)
{
    return jsonCodingBase64Digit(char16_t(static_cast<unsigned char>(c)));
}

const char16_t* jsonCodingUnits(QStringView text)
{
    return text.utf16();
}

const char* jsonCodingUnits(QByteArrayView text)
{
    return text.data();
}

// Standard padded base64 decoded by table; nothing when the text is anything else, which the caller
// then hands to Qt's decoder to judge. Qt's decoder goes a byte at a time through a copy, and a vault
// download is almost all base64.
template <typename Text> std::optional<QByteArray> jsonCodingDecodePaddedBase64(Text text)
{
    const qsizetype size = text.size();
    if (size % 4 != 0) {
        return std::nullopt;
    }
    qsizetype padding = 0;
    const auto* in = jsonCodingUnits(text);
    if (size > 0 && in[size - 1] == '=') {
        padding = in[size - 2] == '=' ? 2 : 1;
    }
    QByteArray bytes(size / 4 * 3 - padding, Qt::Uninitialized);
    char* out = bytes.data();
    const qsizetype wholeGroups = size / 4 - (padding > 0 ? 1 : 0);
    for (qsizetype group = 0; group < wholeGroups; ++group, in += 4, out += 3) {
        const int a = jsonCodingBase64Digit(in[0]);
        const int b = jsonCodingBase64Digit(in[1]);
        const int c = jsonCodingBase64Digit(in[2]);
        const int d = jsonCodingBase64Digit(in[3]);
        if ((a | b | c | d) < 0) {
            return std::nullopt;
        }
        const unsigned bits = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6 | unsigned(d);
        out[0] = char(bits >> 16);
        out[1] = char(bits >> 8);
        out[2] = char(bits);
    }
    if (padding > 0) {
        const int a = jsonCodingBase64Digit(in[0]);
        const int b = jsonCodingBase64Digit(in[1]);
        const int c = padding == 1 ? jsonCodingBase64Digit(in[2]) : 0;
        if ((a | b | c) < 0) {
            return std::nullopt;
        }
        const unsigned bits = unsigned(a) << 18 | unsigned(b) << 12 | unsigned(c) << 6;
        out[0] = char(bits >> 16);
        if (padding == 1) {
            out[1] = char(bits >> 8);
        }
    }
    return bytes;
}

} // namespace

std::optional<QByteArray> decodeStrictBase64(QByteArrayView ascii)
{
    return jsonCodingDecodePaddedBase64(ascii);
}

QByteArray decodeBase64(const QString& text, bool lenient)
{
    if (auto bytes = jsonCodingDecodePaddedBase64(QStringView(text))) {
        return std::move(*bytes);
    }
    QByteArray latin = text.toLatin1();
    const auto inBase64Alphabet = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
            || c == '=';
    };
    // Almost every text is plain base64: it is only copied without the skipped characters when it has some.
    if (lenient && !std::all_of(latin.cbegin(), latin.cend(), inBase64Alphabet)) {
        QByteArray filtered;
        filtered.reserve(latin.size());
        std::copy_if(latin.cbegin(), latin.cend(), std::back_inserter(filtered), inBase64Alphabet);
        latin = filtered;
    }
    auto result = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    // What is left after skipping must still be whole, padded base64 groups.
    if (!result || (lenient && latin.size() % 4 != 0)) {
        const CodingOptions& options = currentOptions();
        if (options.invalidBase64Hook) {
            options.invalidBase64Hook(text);
        }
        throw DecodingError::dataCorrupted({},
            options.invalidBase64Description.isEmpty() ? QStringLiteral("Encountered Data is not valid Base64.")
                                                       : options.invalidBase64Description);
    }
    return *result;
}

} // namespace quillmar::json
