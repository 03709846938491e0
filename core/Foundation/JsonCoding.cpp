#include "core/Foundation/JsonCoding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <type_traits>

#include <QJsonDocument>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUILLMAR_BASE64_AVX2 1
#endif

#include "core/Foundation/DateExtensions.h"

namespace quillmar::json {

namespace {

thread_local CodingOptions t_options;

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
        return escapingByteOrderMarks(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    if (value.isArray()) {
        return escapingByteOrderMarks(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    // A top-level scalar: wrap it in an array and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return escapingByteOrderMarks(wrapped.mid(1, wrapped.size() - 2));
}

namespace {

constexpr QByteArrayView jsonCodingMark("\xEF\xBB\xBF");
constexpr QByteArrayView jsonCodingMarkEscape("\\ufeff");

// The next U+FEFF from `from` on that opens a string, or -1. A mark opens one when a quote that is not
// escaped (none or an even run of backslashes before it) stands right before it; after an escaped
// quote it is inside a string already. Each backslash run is read by one mark at most, so a whole
// text is read once however many marks it holds.
qsizetype jsonCodingNextOpeningMark(QByteArrayView text, qsizetype from)
{
    for (qsizetype at = text.indexOf(jsonCodingMark, from); at > 0;
         at = text.indexOf(jsonCodingMark, at + jsonCodingMark.size())) {
        if (text[at - 1] != '"') {
            continue;
        }
        qsizetype backslashes = 0;
        while (at - 2 - backslashes >= 0 && text[at - 2 - backslashes] == '\\') {
            ++backslashes;
        }
        if (backslashes % 2 == 0) {
            return at;
        }
    }
    return -1;
}

} // namespace

QByteArray escapingByteOrderMarks(QByteArray text)
{
    // Qt's reader takes a U+FEFF that opens a string (a key or a value) for a byte-order mark and
    // drops it, so a text starting with one would come back shorter; inside a string it keeps it.
    // There the escape means the same character and survives. A mark at the very start of the text
    // is the document's own byte-order mark, which readers skip, and stays.
    // Most texts hold no such mark and come back as they are, sharing their bytes. The others are
    // counted first and written once into a buffer of their escaped size: escaping in place moved
    // the rest of the text for every mark, and a text of many cost its size times their count.
    const qsizetype first = jsonCodingNextOpeningMark(text, 1);
    if (first < 0) {
        return text;
    }
    qsizetype marks = 0;
    for (qsizetype at = first; at >= 0; at = jsonCodingNextOpeningMark(text, at + jsonCodingMark.size())) {
        ++marks;
    }
    const qsizetype growth = jsonCodingMarkEscape.size() - jsonCodingMark.size();
    QByteArray escaped(text.size() + marks * growth, Qt::Uninitialized);
    char* out = escaped.data();
    qsizetype copied = 0;
    for (qsizetype at = first; at >= 0; at = jsonCodingNextOpeningMark(text, at + jsonCodingMark.size())) {
        out = std::copy(text.cbegin() + copied, text.cbegin() + at, out);
        out = std::copy(jsonCodingMarkEscape.begin(), jsonCodingMarkEscape.end(), out);
        copied = at + jsonCodingMark.size();
    }
    std::copy(text.cbegin() + copied, text.cend(), out);
    return escaped;
}

namespace {

bool jsonCodingIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the text's one value starts, past blanks and the document's own byte-order mark.
qsizetype jsonCodingValueStart(QByteArrayView text)
{
    qsizetype at = text.startsWith(jsonCodingMark) ? jsonCodingMark.size() : 0;
    while (at < text.size() && jsonCodingIsSpace(text[at])) {
        ++at;
    }
    return at;
}

// The bytes of a text whose value is not an object or array (a string, number, or literal), without
// the blanks around it; nothing when more than blanks follows it. Only this piece is copied to be
// read inside brackets, never the text, which may be a large answer padded with blanks.
std::optional<QByteArrayView> jsonCodingBareScalar(QByteArrayView text, qsizetype start)
{
    qsizetype end = start;
    if (end < text.size() && text[end] == '"') {
        for (++end; end < text.size() && text[end] != '"'; ++end) {
            if (text[end] == '\\') {
                ++end;
            }
        }
        end = std::min(end + 1, text.size());
    } else {
        while (end < text.size() && !jsonCodingIsSpace(text[end])) {
            ++end;
        }
    }
    for (qsizetype rest = end; rest < text.size(); ++rest) {
        if (!jsonCodingIsSpace(text[rest])) {
            return std::nullopt;
        }
    }
    return text.sliced(start, end - start);
}

} // namespace

QJsonValue parse(QByteArray raw)
{
    // Escaping makes a new buffer only where a mark needs it; the caller's text goes with it when the
    // caller handed its text over.
    const QByteArray bytes = escapingByteOrderMarks(std::move(raw));
    const qsizetype start = jsonCodingValueStart(bytes);
    QJsonParseError error {};
    if (start < bytes.size() && (bytes[start] == '{' || bytes[start] == '[')) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        if (error.error == QJsonParseError::NoError) {
            if (document.isObject()) {
                return document.object();
            }
            return document.array();
        }
    } else {
        // QJsonDocument only takes objects and arrays at the top: a bare scalar is read inside a list.
        if (const std::optional<QByteArrayView> scalar = jsonCodingBareScalar(bytes, start)) {
            QByteArray wrapped;
            wrapped.reserve(scalar->size() + 2);
            wrapped.append('[').append(*scalar).append(']');
            const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
            if (error.error == QJsonParseError::NoError && document.array().size() == 1) {
                return document.array().first();
            }
        }
        // Qt's own account of what is wrong with the text as it is.
        QJsonDocument::fromJson(bytes, &error);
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

#ifdef QUILLMAR_BASE64_AVX2

// Decodes whole groups 32 characters at a time while each block's 32-byte store stays inside `out`'s
// `outSize` bytes: characters are checked and turned into their six bits by nibble lookups, then
// packed into 24 bytes. Gives the characters read, all of which were base64 digits; stops early,
// before a block holding anything else, for the table to judge. A vault download is almost all
// base64, and this reads it several times faster than the table.
__attribute__((target("avx2"))) qsizetype jsonCodingDecodeBase64Blocks(
    const char* in, qsizetype inSize, char* out, qsizetype outSize)
{
    // Each character is a digit when the masks of its low and high nibble share no bit.
    const __m256i lowMasks
        = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B,
            0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i highMasks
        = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
            0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // What to add to a digit to get its value, by its high nibble ('/' is moved down to its own).
    const __m256i offsets = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
        -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i slash = _mm256_set1_epi8('/');
    // Four six-bit values to one 24-bit value per 32-bit lane, then the three bytes of each in order.
    const __m256i pairs = _mm256_set1_epi32(0x01400140);
    const __m256i quads = _mm256_set1_epi32(0x00011000);
    const __m256i byteOrder = _mm256_setr_epi8(
        2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i laneOrder = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);

    qsizetype read = 0;
    qsizetype written = 0;
    while (read + 32 <= inSize && written + 32 <= outSize) {
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + read));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi32(text, 4), nibble);
        const __m256i low = _mm256_and_si256(text, nibble);
        if (!_mm256_testz_si256(_mm256_shuffle_epi8(lowMasks, low), _mm256_shuffle_epi8(highMasks, high))) {
            break;
        }
        const __m256i offset = _mm256_shuffle_epi8(offsets, _mm256_add_epi8(_mm256_cmpeq_epi8(text, slash), high));
        const __m256i values = _mm256_add_epi8(text, offset);
        const __m256i packed = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairs), quads);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(packed, byteOrder), laneOrder);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + written), bytes);
        read += 32;
        written += 24;
    }
    return read;
}

bool jsonCodingHasAvx2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

#endif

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
    qsizetype group = 0;
#ifdef QUILLMAR_BASE64_AVX2
    if constexpr (std::is_same_v<Text, QByteArrayView>) {
        if (jsonCodingHasAvx2()) {
            group = jsonCodingDecodeBase64Blocks(in, wholeGroups * 4, out, bytes.size()) / 4;
            in += group * 4;
            out += group * 3;
        }
    }
#endif
    for (; group < wholeGroups; ++group, in += 4, out += 3) {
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
    // One rule for both readers: whole groups of four, "=" only as the last one or two characters
    // of the last group. The lenient reader first drops every character outside the alphabet (line
    // breaks, spaces), so any text the strict reader takes, the lenient one takes as the same bytes.
    if (auto bytes = jsonCodingDecodePaddedBase64(QStringView(text))) {
        return std::move(*bytes);
    }
    if (lenient) {
        const auto inBase64Alphabet = [](QChar c) {
            const char16_t u = c.unicode();
            return jsonCodingBase64Digit(u) >= 0 || u == u'=';
        };
        // Almost every text is plain base64, and those never get here: the copy is for the few that are not.
        QString kept;
        kept.reserve(text.size());
        std::copy_if(text.cbegin(), text.cend(), std::back_inserter(kept), inBase64Alphabet);
        if (kept.size() != text.size()) {
            if (auto bytes = jsonCodingDecodePaddedBase64(QStringView(kept))) {
                return std::move(*bytes);
            }
        }
    }
    const CodingOptions& options = currentOptions();
    if (options.invalidBase64Hook) {
        options.invalidBase64Hook(text);
    }
    throw DecodingError::dataCorrupted({},
        options.invalidBase64Description.isEmpty() ? QStringLiteral("Encountered Data is not valid Base64.")
                                                   : options.invalidBase64Description);
}

} // namespace quillmar::json
