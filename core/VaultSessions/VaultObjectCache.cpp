#include "core/VaultSessions/VaultObjectCache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>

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
    static const QRegularExpression pattern(
        QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}\\b"), QRegularExpression::CaseInsensitiveOption);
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

// One value in Qt's writer's own words: the way for everything the plain cases below leave to it.
void appendAsQtWrites(QByteArray& out, const QJsonValue& value)
{
    const QByteArray text = json::toBytes(QJsonArray { value });
    out.append(text.constData() + 1, text.size() - 2); // without the array's brackets
}

// Text with nothing the writer escapes (quotes, backslashes, control characters) and no surrogates
// goes out as its UTF-8, as the writer sends it; the writer itself takes anything else.
void appendText(QByteArray& out, QStringView text)
{
    qsizetype length = 2;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'"' || u == u'\\' || QChar::isSurrogate(u)) {
            appendAsQtWrites(out, QJsonValue(text.toString()));
            return;
        }
        length += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    }
    const qsizetype start = out.size();
    out.resize(start + length);
    char* cursor = out.data() + start;
    *cursor++ = '"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *cursor++ = char(u);
        } else if (u < 0x800) {
            *cursor++ = char(0xC0 | (u >> 6));
            *cursor++ = char(0x80 | (u & 0x3F));
        } else {
            *cursor++ = char(0xE0 | (u >> 12));
            *cursor++ = char(0x80 | ((u >> 6) & 0x3F));
            *cursor++ = char(0x80 | (u & 0x3F));
        }
    }
    *cursor = '"';
}

void appendValue(QByteArray& out, qint64 number)
{
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    out.append(digits, end - digits);
}

// A JSON number as the writer writes it: a whole number below 2^53 as an integer, any other finite
// one in the shortest form that reads back the same.
void appendNumber(QByteArray& out, double number)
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

void appendValue(QByteArray& out, bool flag)
{
    out.append(flag ? "true" : "false");
}

void appendValue(QByteArray& out, const QString& text)
{
    appendText(out, text);
}

// In the form the options in force choose, as the coder writes dates.
void appendValue(QByteArray& out, const QDateTime& date)
{
    appendNumber(out, json::encodeDate(date).toDouble());
}

template <typename Tag> void appendValue(QByteArray& out, const TypesafeWrapper<LowercaseUUID, Tag>& id)
{
    // The lower-case hyphenated form of json::idText, which is all ASCII.
    out.append('"');
    out.append(id.rawValue().uuid().toByteArray(QUuid::WithoutBraces));
    out.append('"');
}

// Any type a summary may come to hold that the cases above do not know.
template <typename T> void appendValue(QByteArray& out, const T& value)
{
    appendAsQtWrites(out, json::encode(value));
}

template <typename T> void appendValue(QByteArray& out, const std::optional<T>& value)
{
    appendValue(out, *value);
}

// An empty optional leaves its key out, as json::put does.
template <typename T> bool isPresent(const T&)
{
    return true;
}

template <typename T> bool isPresent(const std::optional<T>& value)
{
    return value.has_value();
}

// One field of VaultObjectCacheItem::fields(), ready to be written.
struct ItemField {
    QStringView key;
    // The key as JSON text, with its colon.
    QByteArray name;
    std::function<bool(const VaultObjectCacheItem&)> isPresent;
    std::function<void(QByteArray&, const VaultObjectCacheItem&)> append;
};

template <typename Member> ItemField itemField(const json::Field<VaultObjectCacheItem, Member>& field)
{
    QByteArray name;
    appendText(name, field.key);
    name.append(':');
    return { field.key, name,
        [member = field.member](const VaultObjectCacheItem& item) { return isPresent(item.*member); },
        [field](QByteArray& out, const VaultObjectCacheItem& item) {
            std::optional<json::OptionsScope> scope;
            if (field.dates) {
                json::CodingOptions options = json::currentOptions();
                options.dates = *field.dates;
                scope.emplace(options);
            }
            appendValue(out, item.*field.member);
        } };
}

// The fields in the order a QJsonObject keeps its keys, which is the order the writer writes them in.
const std::vector<ItemField>& itemFields()
{
    static const std::vector<ItemField> fields = [] {
        std::vector<ItemField> list;
        std::apply(
            [&list](const auto&... field) { (list.push_back(itemField(field)), ...); }, VaultObjectCacheItem::fields());
        std::sort(list.begin(), list.end(), [](const ItemField& a, const ItemField& b) { return a.key < b.key; });
        return list;
    }();
    return fields;
}

void appendItem(QByteArray& out, const VaultObjectCacheItem& item)
{
    out.append('{');
    bool first = true;
    for (const ItemField& field : itemFields()) {
        if (!field.isPresent(item)) {
            continue;
        }
        if (!first) {
            out.append(',');
        }
        first = false;
        out.append(field.name);
        field.append(out, item);
    }
    out.append('}');
}

} // namespace vaultobjectcache

QByteArray VaultObjectCache::encode(const Cache& cache)
{
    qsizetype itemCount = 0;
    for (const UserItems& items : cache) {
        itemCount += items.size();
    }
    QByteArray out;
    // About twice what a summary takes: the pages past the end of what is written are never touched.
    out.reserve(64 + itemCount * 512);
    // A map keyed by identifiers is one array alternating keys and values, here nested twice.
    out.append('[');
    for (auto user = cache.cbegin(); user != cache.cend(); ++user) {
        if (user != cache.cbegin()) {
            out.append(',');
        }
        vaultobjectcache::appendValue(out, user.key());
        out.append(",[");
        for (auto item = user->cbegin(); item != user->cend(); ++item) {
            if (item != user->cbegin()) {
                out.append(',');
            }
            vaultobjectcache::appendValue(out, item.key());
            out.append(',');
            vaultobjectcache::appendItem(out, item.value());
        }
        out.append(']');
    }
    out.append(']');
    out.squeeze();
    return out;
}

VaultObjectCache::VaultObjectCache(std::shared_ptr<platform::Keychain> keychain, QObject* parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_storage(std::move(keychain), Cache(), KeychainStorageKey::vaultObjectCache)
{
}

std::optional<VaultObjectCache::Cache> VaultObjectCache::read() const
{
    // What the storage's `value()` answers, with the decoding of unchanged bytes spared.
    std::optional<QByteArray> bytes;
    try {
        bytes = m_keychain->data(m_storage.key().name);
    } catch (const platform::KeychainError&) {
        return std::nullopt;
    }
    if (!bytes) {
        return std::nullopt;
    }
    if (m_lastRead && m_lastRead->bytes == *bytes) {
        return m_lastRead->cache;
    }
    try {
        m_lastRead = Decoded { *bytes, KeychainStorage<Cache>::decode(*bytes) };
    } catch (const DecodingError&) {
        m_lastRead.reset();
        return std::nullopt;
    }
    return m_lastRead->cache;
}

std::optional<VaultObjectCache::Cache> VaultObjectCache::readForChange()
{
    std::optional<Cache> cache = read();
    // The change writes it back, which replaces the kept copy anyway; letting go of it now leaves the
    // caller the only holder, so that changing one summary does not copy the whole user's map.
    m_lastRead.reset();
    return cache;
}

void VaultObjectCache::write(const Cache& cache)
{
    m_lastRead.reset();
    QByteArray bytes = encode(cache);
    try {
        m_storage.setEncoded(bytes);
    } catch (const std::exception&) {
        // Logged by the storage; the summaries are a convenience and the caller has nothing to undo.
        return;
    }
    // The bytes read back as `cache`: the next query need not decode what was just written.
    m_lastRead = Decoded { std::move(bytes), cache };
}

void VaultObjectCache::replaceAllWithVaultObjects(
    const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId)
{
    if (std::optional<Cache> cache = read()) {
        const UserItems items = vaultobjectcache::summariesOf(objects, userId);
        // Each start of the application loads the vault anew, mostly to the summaries the keychain
        // already holds: those are not written again (for a large vault, megabytes every start).
        const auto stored = cache->constFind(userId);
        if (stored == cache->cend() || *stored != items) {
            cache->insert(userId, items);
            write(*cache);
        }
    }
    // Announced after the write, so that an observer that reads again sees the new summaries.
    Q_EMIT cacheChanged();
}

void VaultObjectCache::updateVaultObjects(const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId)
{
    if (std::optional<Cache> cache = readForChange()) {
        UserItems& items = (*cache)[userId];
        for (const std::shared_ptr<VaultObject>& object : objects) {
            items.insert(object->credId(), VaultObjectCacheItem::make(*object, userId));
        }
        write(*cache);
    }
    Q_EMIT cacheChanged();
}

void VaultObjectCache::deleteVaultObjects(const QList<VaultObjectId>& ids, const UserId& userId)
{
    std::optional<Cache> cache = readForChange();
    if (!cache) {
        return;
    }
    if (const auto entry = cache->find(userId); entry != cache->end()) {
        for (const VaultObjectId& id : ids) {
            entry->remove(id);
        }
    }
    write(*cache);
    Q_EMIT cacheChanged();
}

void VaultObjectCache::removeUser(const UserId& userId)
{
    std::optional<Cache> cache = read();
    if (!cache || !cache->contains(userId)) {
        return;
    }
    cache->remove(userId);
    write(*cache);
    Q_EMIT cacheChanged();
}

QList<VaultObjectCacheItem> VaultObjectCache::allItems(const UserId& userId) const
{
    const std::optional<Cache> cache = read();
    if (!cache) {
        return {};
    }
    return cache->value(userId).values();
}

QMap<QString, qsizetype> VaultObjectCache::allUsernameDict(
    const UserId& userId, bool emailOnly, bool includeShared) const
{
    QMap<QString, qsizetype> counts;
    for (const VaultObjectCacheItem& item : allItems(userId)) {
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
