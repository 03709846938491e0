#include "core/VaultSessions/VaultObjectCache.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <QtConcurrent>

#include "base/QMLogger.h"
#include "base/WorkerPool.h"
#include "core/Foundation/DateExtensions.h"
#include "core/Foundation/FreeMemory.h"
#include "core/Foundation/KeychainStorageKey.h"
#include "core/Vault/VaultObject.h"
#include "platform/Keychain/Keychain.h"

namespace quillmar {

namespace vaultobjectcache {

// Plain text order: Unicode scalar values after canonical composition, letter case significant.
int comparePlain(const QString& a, const QString& b)
{
    const QList<uint> left = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.normalized(QString::NormalizationForm_C).toUcs4();
    const auto [l, r] = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
    if (l == left.end()) {
        return r == right.end() ? 0 : -1;
    }
    if (r == right.end()) {
        return 1;
    }
    return *l < *r ? -1 : 1;
}

const QRegularExpression& emailPattern()
{
    // Word boundaries by Unicode letters: an address that runs on into a letter such as é is no address
    // standing on its own, as it is not after an a.
    static const QRegularExpression pattern(QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// QUuid's own order, written out: the variant (a null id first, then by the top bits of the eighth
// byte), then the fields in turn. QUuid's comparison works out both variants out of line at every
// step, which filing a large vault pays over a hundred thousand times.
bool idPrecedes(const QUuid& a, const QUuid& b)
{
    const auto variant = [](const QUuid& id) {
        if (id.isNull()) {
            return -1;
        }
        const uchar top = id.data4[0];
        return (top & 0x80) == 0x00 ? 0 : (top & 0xC0) == 0x80 ? 2 : (top & 0xE0) == 0xC0 ? 6 : 7;
    };
    if (a.data4[0] != b.data4[0] || a.isNull() || b.isNull()) {
        const int left = variant(a);
        const int right = variant(b);
        if (left != right) {
            return left < right;
        }
    }
    if (a.data1 != b.data1) {
        return a.data1 < b.data1;
    }
    if (a.data2 != b.data2) {
        return a.data2 < b.data2;
    }
    if (a.data3 != b.data3) {
        return a.data3 < b.data3;
    }
    return std::lexicographical_compare(std::begin(a.data4), std::end(a.data4), std::begin(b.data4), std::end(b.data4));
}

// The summaries of `objects` by id. The map is filled in its own order, each entry placed after the
// last, so that filing does not search the tree; an id given twice keeps its last item, as inserting
// one by one does. Were the order above ever to differ from the map's, the map would only search.
VaultObjectCache::UserItems summariesOf(const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId)
{
    std::vector<const VaultObject*> inOrder;
    inOrder.reserve(size_t(objects.size()));
    for (const std::shared_ptr<VaultObject>& object : objects) {
        inOrder.push_back(object.get());
    }
    std::stable_sort(inOrder.begin(), inOrder.end(), [](const VaultObject* a, const VaultObject* b) {
        return idPrecedes(a->credId().uuid().uuid(), b->credId().uuid().uuid());
    });
    VaultObjectCache::UserItems items;
    for (const VaultObject* object : inOrder) {
        items.insert(items.cend(), object->credId(), VaultObjectCacheItem::make(*object, userId));
    }
    return items;
}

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

QByteArray VaultObjectCache::encode(const Cache& cache)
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

namespace vaultobjectcache {

// The summaries the keychain holds, read and decoded on whichever thread calls it; none when the item
// cannot be read or decoded. Where there is no item yet, an empty cache is stored and answered.
std::optional<VaultObjectCache::Cache> readStored(const KeychainStorage<VaultObjectCache::Cache>& storage)
{
    try {
        if (std::optional<VaultObjectCache::Cache> cache = storage.read()) {
            return cache;
        }
    } catch (const platform::KeychainError& error) {
        storage.logInitFailure(LogLevel::Fault, error);
        return std::nullopt;
    } catch (const std::exception& error) {
        // JSON that does not decode: kept as it stands, for a later version that may read it.
        storage.logInitFailure(LogLevel::Error, error);
        return std::nullopt;
    }
    try {
        storage.setEncoded(VaultObjectCache::encode({}));
    } catch (const std::exception&) {
        // Logged by the storage; the first change stores the item again.
    }
    return VaultObjectCache::Cache();
}

} // namespace vaultobjectcache

VaultObjectCache::VaultObjectCache(std::shared_ptr<platform::Keychain> keychain, QObject* parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_storage(std::move(keychain), KeychainStorageKey::vaultObjectCache)
{
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(WriteDelay);
    connect(&m_writeTimer, &QTimer::timeout, this, &VaultObjectCache::startWrite);
    // The last changes reach the keychain before the program ends.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &VaultObjectCache::flush);
    }
}

VaultObjectCache::~VaultObjectCache()
{
    flush();
}

void VaultObjectCache::loadInBackground()
{
    if (m_load != Load::notStarted) {
        return;
    }
    m_load = Load::running;
    m_reading = QtConcurrent::run(&workerPool(), [storage = m_storage] {
        std::optional<Cache> read = vaultobjectcache::readStored(storage);
        // The keychain's copies of a large vault's summaries, their inflated text and its parse are
        // tens of megabytes the allocator would otherwise keep through the vault's first open, the
        // program's largest moment: given back before the summaries are handed over.
        releaseFreeMemoryNow();
        return read;
    });
    auto* watcher = new QFutureWatcher<std::optional<Cache>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        finishLoading();
    });
    watcher->setFuture(m_reading);
}

void VaultObjectCache::finishLoading()
{
    if (m_load == Load::done) {
        return;
    }
    // Waits for the worker when it still reads.
    if (m_load == Load::running) {
        m_cache = m_reading.result();
    } else {
        m_cache = vaultobjectcache::readStored(m_storage);
        releaseFreeMemorySoon();
    }
    m_reading = {};
    m_load = Load::done;
    applyWaitingEdits();
}

void VaultObjectCache::applyWaitingEdits()
{
    bool changed = false;
    for (const Edit& edit : std::exchange(m_waitingEdits, {})) {
        if (m_cache && edit(*m_cache)) {
            changed = true;
        }
    }
    if (changed) {
        m_dirty = true;
        scheduleWrite();
    }
}

const VaultObjectCache::Cache* VaultObjectCache::summaries() const
{
    // Finishing the read and applying the changes that waited alter what this object holds, never
    // what it answers.
    auto* self = const_cast<VaultObjectCache*>(this);
    self->finishLoading();
    self->applyWaitingEdits();
    return m_cache ? &*m_cache : nullptr;
}

std::optional<bool> VaultObjectCache::change(Edit edit)
{
    // A change never waits for the keychain: before the summaries are read it starts their read,
    // and while they are read, or a write still encodes a copy of them (changing them now would copy
    // them whole), the change waits its turn.
    loadInBackground();
    if (m_load == Load::running || m_writeRunning) {
        m_waitingEdits.append(std::move(edit));
        return true;
    }
    if (!m_cache) {
        return std::nullopt;
    }
    const bool changed = edit(*m_cache);
    if (changed) {
        m_dirty = true;
    }
    if (m_dirty) {
        scheduleWrite();
    }
    return changed;
}

void VaultObjectCache::scheduleWrite()
{
    if (!m_writeTimer.isActive() && !m_writeRunning) {
        m_writeTimer.start();
    }
}

void VaultObjectCache::startWrite()
{
    if (m_writeRunning || !m_cache || !m_dirty) {
        return;
    }
    m_dirty = false;
    m_writeRunning = true;
    const quint64 id = ++m_writeId;
    // Encoded and stored on a worker thread, with the dates in the keychain item's own form. The copy
    // shares the summaries, which stay as they are until the write is done.
    m_writing = QtConcurrent::run(
        &workerPool(), [storage = m_storage, snapshot = std::make_shared<Cache>(*m_cache)]() mutable {
            const QByteArray bytes = encode(*snapshot);
            snapshot.reset();
            try {
                storage.setEncoded(bytes);
                return true;
            } catch (const std::exception&) {
                return false; // logged by the storage
            }
        });
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id] {
        watcher->deleteLater();
        writeFinished(id);
    });
    watcher->setFuture(m_writing);
}

void VaultObjectCache::writeFinished(quint64 id)
{
    if (!m_writeRunning || id != m_writeId) {
        return;
    }
    m_writeRunning = false;
    const bool failed = !m_writing.result();
    m_writing = {};
    // The write's encoded copy of a large vault's summaries (and the keychain's copies of it) are
    // megabytes the allocator would otherwise keep after every change, a star given included.
    releaseFreeMemorySoon();
    if (failed) {
        // Not tried again at once: a keychain that refused is asked again with the next change.
        m_dirty = true;
    }
    applyWaitingEdits();
    // A query may have applied changes while the write ran.
    if (m_dirty && !failed) {
        scheduleWrite();
    }
}

void VaultObjectCache::flush()
{
    if (m_load == Load::running) {
        finishLoading();
    }
    if (m_writeRunning) {
        m_writing.waitForFinished();
        writeFinished(m_writeId);
    }
    applyWaitingEdits();
    m_writeTimer.stop();
    if (!m_dirty || !m_cache) {
        return;
    }
    m_dirty = false;
    try {
        m_storage.setEncoded(encode(*m_cache));
    } catch (const std::exception&) {
        m_dirty = true; // logged by the storage
    }
}

void VaultObjectCache::replaceAllWithVaultObjects(
    const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId)
{
    // Made now, from the items as they are; the summaries they replace may still be on their way.
    replaceAllWithSummaries(summariesOf(objects, userId), userId);
}

VaultObjectCache::UserItems VaultObjectCache::summariesOf(
    const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId)
{
    return vaultobjectcache::summariesOf(objects, userId);
}

std::optional<VaultObjectCache::UserItems> VaultObjectCache::storedSummaries(const UserId& userId) const
{
    if (m_load != Load::done || !m_waitingEdits.isEmpty() || !m_cache) {
        return std::nullopt;
    }
    const auto stored = m_cache->constFind(userId);
    return stored == m_cache->cend() ? std::nullopt : std::optional(*stored);
}

void VaultObjectCache::replaceAllWithSummaries(
    UserItems items, const UserId& userId, std::optional<ComparedSummaries> compared)
{
    change([userId, items = std::move(items), compared = std::move(compared)](Cache& cache) mutable {
        // Each start of the application loads the vault anew, mostly to the summaries the keychain
        // already holds: those are not written again (for a large vault, megabytes every start). The
        // new ones are kept all the same, since their texts are the items' own rather than copies.
        const auto stored = cache.find(userId);
        bool changed = true;
        if (stored != cache.end()) {
            // Unchanged since they were compared (any change detaches them from the compared copy).
            changed = compared && stored->isSharedWith(compared->stored) ? !compared->equal : *stored != items;
        }
        compared.reset();
        if (stored == cache.end()) {
            cache.insert(userId, items);
            releaseFreeMemorySoon();
            return changed;
        }
        // The replaced summaries of a large vault lie scattered through memory, and are megabytes the
        // allocator would otherwise keep: let go of and handed back where the window does not wait.
        workerPool().start([replaced = std::exchange(*stored, items)]() mutable {
            replaced = {};
            releaseFreeMemorySoon();
        });
        return changed;
    });
    // Announced after the change, so that an observer that reads again sees the new summaries.
    Q_EMIT cacheChanged();
}

void VaultObjectCache::updateVaultObjects(const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId)
{
    QList<VaultObjectCacheItem> made;
    made.reserve(objects.size());
    for (const std::shared_ptr<VaultObject>& object : objects) {
        made.append(VaultObjectCacheItem::make(*object, userId));
    }
    change([userId, made](Cache& cache) {
        bool changed = !cache.contains(userId);
        UserItems& items = cache[userId];
        for (const VaultObjectCacheItem& item : made) {
            const auto stored = items.constFind(item.id);
            if (stored == items.cend() || *stored != item) {
                items.insert(item.id, item);
                changed = true;
            }
        }
        return changed;
    });
    Q_EMIT cacheChanged();
}

void VaultObjectCache::deleteVaultObjects(const QList<VaultObjectId>& ids, const UserId& userId)
{
    const std::optional<bool> changed = change([userId, ids](Cache& cache) {
        if (!cache.contains(userId)) {
            return false;
        }
        bool removed = false;
        UserItems& items = cache[userId];
        for (const VaultObjectId& id : ids) {
            // Asked first: removing from a map shared with a write in progress copies the map.
            if (items.contains(id)) {
                items.remove(id);
                removed = true;
            }
        }
        return removed;
    });
    if (changed) {
        Q_EMIT cacheChanged();
    }
}

void VaultObjectCache::removeUser(const UserId& userId)
{
    const std::optional<bool> changed
        = change([userId](Cache& cache) { return cache.contains(userId) && cache.remove(userId) > 0; });
    if (changed.value_or(false)) {
        Q_EMIT cacheChanged();
    }
}

QList<VaultObjectCacheItem> VaultObjectCache::allItems(const UserId& userId) const
{
    const Cache* cache = summaries();
    if (!cache) {
        return {};
    }
    return cache->value(userId).values();
}

QMap<QString, qsizetype> VaultObjectCache::allUsernameDict(
    const UserId& userId, bool emailOnly, bool includeShared) const
{
    QMap<QString, qsizetype> counts;
    const Cache* cache = summaries();
    const auto user = cache ? cache->constFind(userId) : Cache::const_iterator();
    if (!cache || user == cache->cend()) {
        return counts;
    }
    // Read in place: an item form takes this snapshot as it opens, over every summary of the vault.
    for (const VaultObjectCacheItem& item : *user) {
        if (emailOnly && !vaultobjectcache::emailPattern().match(item.username).hasMatch()) {
            continue;
        }
        if (!includeShared && item.isShared.value_or(false)) {
            continue;
        }
        if (item.username.isEmpty()) {
            continue;
        }
        ++counts[item.username];
    }
    return counts;
}

QStringList VaultObjectCache::allUsernames(const UserId& userId, bool emailOnly, bool includeShared) const
{
    const QMap<QString, qsizetype> counts = allUsernameDict(userId, emailOnly, includeShared);
    QList<std::pair<QString, qsizetype>> pairs;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        pairs.append({ it.key(), it.value() });
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList names;
    for (const auto& pair : pairs) {
        names.append(pair.first);
    }
    return names;
}

QList<VaultObjectCacheItem> VaultObjectCache::favorites(const UserId& userId) const
{
    QList<VaultObjectCacheItem> favourites;
    for (const VaultObjectCacheItem& item : allItems(userId)) {
        if (item.isFavorited) {
            favourites.append(item);
        }
    }
    std::stable_sort(favourites.begin(), favourites.end());
    return favourites;
}

QList<VaultObjectCacheItem> VaultObjectCache::newest(
    const UserId& userId, std::optional<QDateTime> VaultObjectCacheItem::*date) const
{
    QList<VaultObjectCacheItem> dated;
    for (const VaultObjectCacheItem& item : allItems(userId)) {
        if (item.*date) {
            dated.append(item);
        }
    }
    std::stable_sort(dated.begin(), dated.end(),
        [date](const VaultObjectCacheItem& a, const VaultObjectCacheItem& b) { return *(a.*date) > *(b.*date); });
    return dated.mid(0, RecentLimit);
}

QList<VaultObjectCacheItem> VaultObjectCache::recentlyCreated(const UserId& userId) const
{
    return newest(userId, &VaultObjectCacheItem::createdAt);
}

QList<VaultObjectCacheItem> VaultObjectCache::recentlyUpdated(const UserId& userId) const
{
    return newest(userId, &VaultObjectCacheItem::updatedAt);
}

QList<VaultObjectCacheItem> VaultObjectCache::recentlyUsed(const UserId& userId) const
{
    return newest(userId, &VaultObjectCacheItem::lastUsedAt);
}

QList<VaultObjectCacheItem> VaultObjectCache::frequentlyUsed(const UserId& userId) const
{
    QList<VaultObjectCacheItem> used;
    for (const VaultObjectCacheItem& item : allItems(userId)) {
        if (item.usageCount != 0) {
            used.append(item);
        }
    }
    std::stable_sort(used.begin(), used.end(), [](const VaultObjectCacheItem& a, const VaultObjectCacheItem& b) {
        if (a.usageCount != b.usageCount) {
            return a.usageCount > b.usageCount;
        }
        if (const int titles = vaultobjectcache::comparePlain(a.title, b.title); titles != 0) {
            return titles > 0;
        }
        return vaultobjectcache::comparePlain(a.username, b.username) > 0;
    });
    return used.mid(0, RecentLimit);
}

} // namespace quillmar
