#include "core/VaultSessions/VaultObjectCacheWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QJsonArray>
#include <QLocale>

#include "core/Foundation/DateExtensions.h"

namespace quillmar {

namespace vaultobjectcache {

// ---- The keychain item's JSON, as Qt's writer (json::toBytes) writes it -----------------------------

// The bytes written so far, behind a bare cursor. Each piece makes room once for its longest form and
// then stores its bytes directly, rather than paying QByteArray::append's size and sharing checks for
// every character.
class CacheWriter {
public:
    // `expected` is a generous estimate: what is never written is never touched.
    explicit CacheWriter(qsizetype expected)
        : m_buffer(expected, Qt::Uninitialized)
        , m_cursor(m_buffer.data())
        , m_end(m_cursor + m_buffer.size())
    {
    }

    void makeRoom(qsizetype count)
    {
        if (m_end - m_cursor < count) {
            grow(count);
        }
    }

    // Within room made beforehand.
    void put(char c) { *m_cursor++ = c; }
    void put(QByteArrayView bytes)
    {
        std::memcpy(m_cursor, bytes.data(), size_t(bytes.size()));
        m_cursor += bytes.size();
    }
    char* cursor() const { return m_cursor; }
    void moveTo(char* cursor) { m_cursor = cursor; }

    void append(char c)
    {
        makeRoom(1);
        put(c);
    }
    void append(QByteArrayView bytes)
    {
        makeRoom(bytes.size());
        put(bytes);
    }

    QByteArray take()
    {
        m_buffer.truncate(m_cursor - m_buffer.constData());
        m_buffer.squeeze();
        m_cursor = m_end = nullptr;
        return std::move(m_buffer);
    }

private:
    void grow(qsizetype count)
    {
        const qsizetype used = m_cursor - m_buffer.constData();
        m_buffer.resize(std::max(2 * m_buffer.size(), used + count));
        m_cursor = m_buffer.data() + used;
        m_end = m_buffer.data() + m_buffer.size();
    }

    QByteArray m_buffer;
    char* m_cursor;
    char* m_end;
};

// One value in Qt's writer's own words: the way for everything the plain cases below leave to it.
void appendAsQtWrites(CacheWriter& out, const QJsonValue& value)
{
    const QByteArray text = json::toBytes(QJsonArray { value });
    out.append(QByteArrayView(text).sliced(1, text.size() - 2)); // without the array's brackets
}

#if defined(__SSE2__)
// The eight UTF-16 units at `units` as eight bytes at `cursor`, when all are printable ASCII that the
// writer leaves as they are (none below 0x20 or above 0x7F, no quote, no backslash).
inline bool putPlainAscii(char*& cursor, const char16_t* units)
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    // Compared as signed: units from 0x8000 up are negative, so below 0x20 too.
    __m128i escaped
        = _mm_or_si128(_mm_cmplt_epi16(chunk, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(chunk, _mm_set1_epi16(0x7F)));
    escaped = _mm_or_si128(escaped, _mm_cmpeq_epi16(chunk, _mm_set1_epi16(u'"')));
    escaped = _mm_or_si128(escaped, _mm_cmpeq_epi16(chunk, _mm_set1_epi16(u'\\')));
    if (_mm_movemask_epi8(escaped) != 0) {
        return false;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cursor), _mm_packus_epi16(chunk, chunk));
    cursor += 8;
    return true;
}
#endif

// Text with nothing the writer escapes (quotes, backslashes, control characters) and no surrogates
// goes out as its UTF-8, as the writer sends it, in one pass (plain ASCII eight units at a time where
// the processor can); on meeting anything else the bytes written so far are taken back and the
// writer itself writes the text.
void appendText(CacheWriter& out, QStringView text)
{
    // Qt's reader would drop a U+FEFF that opens the text; the coder escapes it, so it writes such a text.
    if (!text.isEmpty() && text.front() == QChar(0xFEFF)) {
        appendAsQtWrites(out, QJsonValue(text.toString()));
        return;
    }
    // A UTF-16 unit takes at most three bytes of UTF-8.
    out.makeRoom(2 + 3 * text.size());
    char* const start = out.cursor();
    char* cursor = start;
    *cursor++ = '"';
    const char16_t* unit = text.utf16();
    const char16_t* const end = unit + text.size();
    while (unit != end) {
#if defined(__SSE2__)
        if (end - unit >= 8 && putPlainAscii(cursor, unit)) {
            unit += 8;
            continue;
        }
#endif
        const char16_t u = *unit++;
        if (u < 0x80) {
            if (u < 0x20 || u == u'"' || u == u'\\') {
                out.moveTo(start);
                appendAsQtWrites(out, QJsonValue(text.toString()));
                return;
            }
            *cursor++ = char(u);
        } else if (u < 0x800) {
            *cursor++ = char(0xC0 | (u >> 6));
            *cursor++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            out.moveTo(start);
            appendAsQtWrites(out, QJsonValue(text.toString()));
            return;
        } else {
            *cursor++ = char(0xE0 | (u >> 12));
            *cursor++ = char(0x80 | ((u >> 6) & 0x3F));
            *cursor++ = char(0x80 | (u & 0x3F));
        }
    }
    *cursor++ = '"';
    out.moveTo(cursor);
}

// The two lower-case hexadecimal digits of each byte value.
constexpr std::array<std::array<char, 2>, 256> HexPairs = [] {
    constexpr char Digits[] = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> pairs {};
    for (std::size_t byte = 0; byte < pairs.size(); ++byte) {
        pairs[byte] = { Digits[byte >> 4], Digits[byte & 0xF] };
    }
    return pairs;
}();

// `value`'s bytes in hexadecimal, the most significant first.
template <typename Unsigned> char* putHex(char* cursor, Unsigned value)
{
    for (int shift = int(sizeof(Unsigned)) * 8 - 8; shift >= 0; shift -= 8) {
        std::memcpy(cursor, HexPairs[(value >> shift) & 0xFF].data(), 2);
        cursor += 2;
    }
    return cursor;
}

// The lower-case hyphenated form of json::idText, written from the id's sixteen bytes.
void appendId(CacheWriter& out, const QUuid& id)
{
    out.makeRoom(38);
    char* cursor = out.cursor();
    *cursor++ = '"';
    cursor = putHex(cursor, id.data1);
    *cursor++ = '-';
    cursor = putHex(cursor, id.data2);
    *cursor++ = '-';
    cursor = putHex(cursor, id.data3);
    *cursor++ = '-';
    cursor = putHex(cursor, id.data4[0]);
    cursor = putHex(cursor, id.data4[1]);
    *cursor++ = '-';
    for (int i = 2; i < 8; ++i) {
        cursor = putHex(cursor, id.data4[i]);
    }
    *cursor++ = '"';
    out.moveTo(cursor);
}

void appendValue(CacheWriter& out, qint64 number)
{
    constexpr qsizetype LongestInteger = 20; // "-9223372036854775808"
    out.makeRoom(LongestInteger);
    out.moveTo(std::to_chars(out.cursor(), out.cursor() + LongestInteger, number).ptr);
}

// A JSON number as the writer writes it: a whole number below 2^53 as an integer, any other finite
// one in the shortest form that reads back the same.
void appendNumber(CacheWriter& out, double number)
{
    constexpr double ExactIntegers = 9007199254740992.0;
    if (!std::isfinite(number)) {
        appendAsQtWrites(out, QJsonValue(number));
    } else if (std::trunc(number) == number && std::abs(number) < ExactIntegers) {
        appendValue(out, qint64(number));
    } else {
        out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
    }
}

// A date as json::encodeDate turns it into a number under `dates`, and as the writer writes that
// number. In seconds, a number of milliseconds below 10^15 is written from its own digits:
// the double nearest to k/1000 reads back from those digits, and with at most fifteen significant
// digits no shorter text reads back as that double.
void appendDate(CacheWriter& out, const QDateTime& date, json::DateEncoding dates)
{
    const qint64 milliseconds = millisecondsSince1970(date);
    if (dates == json::DateEncoding::MillisecondsSince1970) {
        appendNumber(out, static_cast<double>(milliseconds));
        return;
    }
    const qint64 sinceReference = milliseconds - json::ReferenceDateMsecs;
    constexpr qint64 ExactMilliseconds = 1000000000000000LL;
    if (sinceReference <= -ExactMilliseconds || sinceReference >= ExactMilliseconds) {
        appendNumber(out, static_cast<double>(sinceReference) / 1000.0);
        return;
    }
    if (sinceReference % 1000 == 0) {
        appendValue(out, sinceReference / 1000); // whole seconds, far below 2^53
        return;
    }
    const qint64 magnitude = sinceReference < 0 ? -sinceReference : sinceReference;
    int fraction = int(magnitude % 1000);
    int fractionDigits = 3;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --fractionDigits;
    }
    constexpr qsizetype Longest = 1 + 12 + 1 + 3; // sign, seconds, point, milliseconds
    out.makeRoom(Longest);
    char* cursor = out.cursor();
    if (sinceReference < 0) {
        *cursor++ = '-';
    }
    cursor = std::to_chars(cursor, cursor + 12, magnitude / 1000).ptr;
    *cursor++ = '.';
    for (int i = fractionDigits - 1; i >= 0; --i) {
        cursor[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    out.moveTo(cursor + fractionDigits);
}

void appendValue(CacheWriter& out, bool flag)
{
    out.append(flag ? QByteArrayView("true") : QByteArrayView("false"));
}

void appendValue(CacheWriter& out, const QString& text)
{
    appendText(out, text);
}

template <typename Tag> void appendValue(CacheWriter& out, const TypesafeWrapper<LowercaseUUID, Tag>& id)
{
    appendId(out, id.rawValue().uuid());
}

// A field's value; `dates` is the form the field's dates take (the field's own, else the options').
template <typename T> void appendFieldValue(CacheWriter& out, const T& value, json::DateEncoding dates)
{
    if constexpr (std::is_same_v<T, QDateTime>) {
        appendDate(out, value, dates);
    } else if constexpr (requires { appendValue(out, value); }) {
        appendValue(out, value);
    } else {
        // Any type a summary may come to hold that the cases above do not know, with any date inside
        // it in the field's form.
        std::optional<json::OptionsScope> scope;
        if (dates != json::currentOptions().dates) {
            json::CodingOptions options = json::currentOptions();
            options.dates = dates;
            scope.emplace(options);
        }
        appendAsQtWrites(out, json::encode(value));
    }
}

using ItemFields = decltype(VaultObjectCacheItem::fields());
constexpr std::size_t ItemFieldCount = std::tuple_size_v<ItemFields>;

// The positions in fields() in the order a QJsonObject keeps its keys (by UTF-16 code units), which
// is the order the writer writes them in.
constexpr std::array<std::size_t, ItemFieldCount> ItemFieldOrder = [] {
    const std::array<QStringView, ItemFieldCount> keys
        = std::apply([](const auto&... field) { return std::array<QStringView, ItemFieldCount> { field.key... }; },
            VaultObjectCacheItem::fields());
    std::array<std::size_t, ItemFieldCount> order {};
    for (std::size_t i = 0; i < ItemFieldCount; ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) {
        return std::lexicographical_compare(
            keys[a].utf16(), keys[a].utf16() + keys[a].size(), keys[b].utf16(), keys[b].utf16() + keys[b].size());
    });
    return order;
}();

// A field's key as JSON text with its colon, made when compiling: the keys are plain ASCII names,
// which the writer writes as they are (a key that needs escaping stops the build here).
struct ItemFieldName {
    std::array<char, 32> text {};
    std::size_t size = 0;

    constexpr explicit ItemFieldName(QStringView key)
    {
        if (key.size() + 3 > qsizetype(text.size())) {
            throw "field key too long";
        }
        text[size++] = '"';
        for (qsizetype i = 0; i < key.size(); ++i) {
            const char16_t u = key.utf16()[i];
            if (u < 0x20 || u >= 0x80 || u == u'"' || u == u'\\') {
                throw "field key needs escaping";
            }
            text[size++] = char(u);
        }
        text[size++] = '"';
        text[size++] = ':';
    }
    constexpr QByteArrayView bytes() const { return QByteArrayView(text.data(), qsizetype(size)); }
};

template <typename T> const T* presentValue(const T& value)
{
    return &value;
}

// An empty optional leaves its key out, as json::put does.
template <typename T> const T* presentValue(const std::optional<T>& value)
{
    return value ? &*value : nullptr;
}

template <std::size_t Position>
void appendItemField(CacheWriter& out, const VaultObjectCacheItem& item, json::DateEncoding dates, bool& first)
{
    constexpr auto field = std::get<Position>(VaultObjectCacheItem::fields());
    const auto* value = presentValue(item.*field.member);
    if (!value) {
        return;
    }
    static constexpr ItemFieldName Name(field.key);
    out.makeRoom(1 + Name.bytes().size());
    if (!first) {
        out.put(',');
    }
    first = false;
    out.put(Name.bytes());
    appendFieldValue(out, *value, field.dates.value_or(dates));
}

void appendItem(CacheWriter& out, const VaultObjectCacheItem& item, json::DateEncoding dates)
{
    out.append('{');
    bool first = true;
    [&]<std::size_t... K>(std::index_sequence<K...>)
    {
        (appendItemField<ItemFieldOrder[K]>(out, item, dates, first), ...);
    }
    (std::make_index_sequence<ItemFieldCount>());
    out.append('}');
}

} // namespace vaultobjectcache

QByteArray VaultObjectCacheWriter::encode(const Cache& cache)
{
    qsizetype itemCount = 0;
    for (const UserItems& items : cache) {
        itemCount += items.size();
    }
    // About twice what a summary takes, so that the buffer seldom grows.
    vaultobjectcache::CacheWriter out(64 + itemCount * 512);
    const json::DateEncoding dates = json::currentOptions().dates;
    // A map keyed by identifiers is one array alternating keys and values, here nested twice.
    out.append('[');
    for (auto user = cache.cbegin(); user != cache.cend(); ++user) {
        if (user != cache.cbegin()) {
            out.append(',');
        }
        vaultobjectcache::appendValue(out, user.key());
        out.append(QByteArrayView(",["));
        for (auto item = user->cbegin(); item != user->cend(); ++item) {
            if (item != user->cbegin()) {
                out.append(',');
            }
            vaultobjectcache::appendValue(out, item.key());
            out.append(',');
            vaultobjectcache::appendItem(out, item.value(), dates);
        }
        out.append(']');
    }
    out.append(']');
    return out.take();
}

} // namespace quillmar
