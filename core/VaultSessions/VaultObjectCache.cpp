#include "core/VaultSessions/VaultObjectCache.h"

#include <algorithm>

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

} // namespace vaultobjectcache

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

void VaultObjectCache::write(const Cache& cache)
{
    m_lastRead.reset();
    try {
        m_storage.set(cache);
    } catch (const std::exception&) {
        // Logged by the storage; the summaries are a convenience and the caller has nothing to undo.
    }
}

void VaultObjectCache::replaceAllWithVaultObjects(
    const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId)
{
    if (std::optional<Cache> cache = read()) {
        UserItems items;
        for (const std::shared_ptr<VaultObject>& object : objects) {
            items.insert(object->credId(), VaultObjectCacheItem::make(*object, userId));
        }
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
    if (std::optional<Cache> cache = read()) {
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
    std::optional<Cache> cache = read();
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
