#include "core/VaultSessions/VaultObjectCacheLookups.h"

#include <algorithm>
#include <utility>

#include <QRegularExpression>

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

} // namespace vaultobjectcache

QMap<QString, qsizetype> VaultObjectCacheLookups::usernameCounts(
    const VaultObjectCache::UserItems& items, bool emailOnly, bool includeShared)
{
    QMap<QString, qsizetype> counts;
    for (const VaultObjectCacheItem& item : items) {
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

QStringList VaultObjectCacheLookups::mostFrequentFirst(const QMap<QString, qsizetype>& counts)
{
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

VaultObjectCacheLookups::Items VaultObjectCacheLookups::favorites(const Items& items)
{
    QList<VaultObjectCacheItem> favourites;
    for (const VaultObjectCacheItem& item : items) {
        if (item.isFavorited) {
            favourites.append(item);
        }
    }
    std::stable_sort(favourites.begin(), favourites.end());
    return favourites;
}

VaultObjectCacheLookups::Items VaultObjectCacheLookups::newest(
    const Items& items, std::optional<QDateTime> VaultObjectCacheItem::*date)
{
    QList<VaultObjectCacheItem> dated;
    for (const VaultObjectCacheItem& item : items) {
        if (item.*date) {
            dated.append(item);
        }
    }
    std::stable_sort(dated.begin(), dated.end(),
        [date](const VaultObjectCacheItem& a, const VaultObjectCacheItem& b) { return *(a.*date) > *(b.*date); });
    return dated.mid(0, VaultObjectCache::RecentLimit);
}

VaultObjectCacheLookups::Items VaultObjectCacheLookups::frequentlyUsed(const Items& items)
{
    QList<VaultObjectCacheItem> used;
    for (const VaultObjectCacheItem& item : items) {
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
    return used.mid(0, VaultObjectCache::RecentLimit);
}

} // namespace quillmar
