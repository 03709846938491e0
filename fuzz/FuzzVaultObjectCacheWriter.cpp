// The item cache's own JSON writer, held to Qt's: whatever the summaries hold (quotes, backslashes,
// control characters, surrogates paired and lone, byte-order marks, any date and count a vault can
// carry), its bytes parse with QJsonDocument back to the same summaries, and they are the bytes the
// generic coder writes, but for an opening byte-order mark, which that coder's bytes lose on reading.

#include <array>
#include <cstdint>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"
#include "core/VaultSessions/VaultObjectCache.h"
#include "fuzz/FuzzSupport.h"

using namespace quillmar;

namespace {

// The fuzzer's bytes read as a string of choices; past their end every choice is zero.
class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool exhausted() const { return m_next >= m_size; }
    std::uint8_t byte() { return m_next < m_size ? m_data[m_next++] : 0; }
    quint64 bits64()
    {
        quint64 value = 0;
        for (int i = 0; i < 8; ++i) {
            value = (value << 8) | byte();
        }
        return value;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_next = 0;
};

// UTF-16 units the writer must treat apart: what JSON escapes, the edges of each UTF-8 length, both
// halves of surrogate pairs (so that pairs, reversed pairs and lone halves all come up), and the
// non-characters and separators a careless writer mangles.
constexpr std::array<char16_t, 30> SpecialUnits = { 0x0000, 0x0008, 0x0009, 0x000A, 0x000C, 0x000D, 0x001F, u'"', u'\\',
    u'/', 0x007F, 0x0080, 0x00E9, 0x07FF, 0x0800, 0x0301, 0x2028, 0x2029, 0xD7FF, 0xD800, 0xD83D, 0xDBFF, 0xDC00,
    0xDE00, 0xDFFF, 0xE000, 0xFEFF, 0xFFFD, 0xFFFE, 0xFFFF };

// Up to 47 units: several times the eight that one step of the writer's plain-ASCII path takes, so
// that the unit it must stop at falls at every offset.
QString text(Choices& in)
{
    const int length = in.byte() % 48;
    QString result;
    result.reserve(length);
    for (int i = 0; i < length; ++i) {
        const std::uint8_t kind = in.byte();
        char16_t unit = 0;
        if (kind < 0x60) {
            unit = char16_t(0x20 + kind); // printable ASCII and DEL
        } else if (kind < 0x80) {
            unit = char16_t(kind - 0x60); // control characters
        } else if (kind < 0xE0) {
            unit = SpecialUnits[(kind - 0x80) % SpecialUnits.size()];
        } else {
            const std::uint8_t high = in.byte();
            unit = char16_t((high << 8) | in.byte());
        }
        result.append(QChar(unit));
    }
    return result;
}

LowercaseUUID id(Choices& in)
{
    QUuid uuid;
    uuid.data1 = uint(in.bits64());
    const quint64 middle = in.bits64();
    uuid.data2 = ushort(middle);
    uuid.data3 = ushort(middle >> 16);
    const quint64 tail = in.bits64();
    for (int i = 0; i < 8; ++i) {
        uuid.data4[i] = uchar(tail >> (8 * i));
    }
    // The null id is never an item's or a user's.
    if (uuid.isNull()) {
        uuid.data1 = 1;
    }
    return LowercaseUUID(uuid);
}

// Dates as the vault's records read them: milliseconds within the decoder's range (about three million
// years either way), most near the present and some at the far ends.
std::optional<QDateTime> date(Choices& in)
{
    constexpr qint64 Farthest = 100000000000000000LL;
    const std::uint8_t kind = in.byte() % 4;
    qint64 milliseconds = 0;
    switch (kind) {
    case 0:
        return std::nullopt;
    case 1:
        milliseconds = json::ReferenceDateMsecs + qint64(qint32(in.bits64())) * 1000 + in.byte() % 1000;
        break;
    case 2:
        milliseconds
            = json::ReferenceDateMsecs + qint64(in.bits64() % (2 * quint64(Farthest / 100) + 1)) - Farthest / 100;
        break;
    default:
        milliseconds = qint64(in.bits64() % (2 * quint64(Farthest) + 1)) - Farthest;
        break;
    }
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

VaultObjectCacheItem item(Choices& in, const VaultObjectId& itemId)
{
    VaultObjectCacheItem summary;
    summary.id = itemId;
    summary.title = text(in);
    summary.username = text(in);
    summary.createdAt = date(in);
    summary.updatedAt = date(in);
    summary.lastUsedAt = date(in);
    summary.usageCount = (in.byte() & 1) ? qint64(in.bits64()) : qint64(in.byte());
    summary.isFavorited = (in.byte() & 1) != 0;
    if (in.byte() & 1) {
        summary.imageIcon = text(in);
    }
    switch (in.byte() % 3) {
    case 0:
        break;
    case 1:
        summary.isShared = false;
        break;
    default:
        summary.isShared = true;
        break;
    }
    return summary;
}

// The date as the cache reads it back from the generic coder's number; the same date wherever the
// number holds every millisecond.
std::optional<QDateTime> readBack(const std::optional<QDateTime>& date)
{
    return date ? std::optional(json::decodeDate(json::encodeDate(*date))) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Choices in(data, size);
    VaultObjectCache::Cache cache;
    VaultObjectCache::Cache expected;
    const int users = in.byte() % 4;
    for (int u = 0; u < users && !in.exhausted(); ++u) {
        const UserId userId(id(in));
        VaultObjectCache::UserItems& items = cache[userId];
        VaultObjectCache::UserItems& expectedItems = expected[userId];
        const int count = in.byte() % 8;
        for (int i = 0; i < count && !in.exhausted(); ++i) {
            const VaultObjectId itemId(id(in));
            const VaultObjectCacheItem summary = item(in, itemId);
            items.insert(itemId, summary);
            VaultObjectCacheItem asRead = summary;
            asRead.createdAt = readBack(summary.createdAt);
            asRead.updatedAt = readBack(summary.updatedAt);
            asRead.lastUsedAt = readBack(summary.lastUsedAt);
            expectedItems.insert(itemId, asRead);
        }
    }

    const QByteArray written = VaultObjectCache::encode(cache);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(written, &error);
    fuzz::require(error.error == QJsonParseError::NoError, "the cache's bytes are JSON");
    fuzz::require(document.isArray(), "the cache's bytes are one array");
    std::optional<VaultObjectCache::Cache> parsed;
    try {
        parsed = json::decode<VaultObjectCache::Cache>(document.array());
    } catch (const DecodingError&) {
    }
    fuzz::require(parsed.has_value(), "the cache's bytes decode as a cache");
    fuzz::require(*parsed == expected, "the cache's bytes read back as the summaries written");
    fuzz::require(written == json::encodeToBytes(cache), "the cache's bytes are those the generic coder writes");
    return 0;
}
