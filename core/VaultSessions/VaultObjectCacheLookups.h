#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/VaultSessions/VaultObjectCache.h"

namespace quillmar {

// The lookups the item cache answers (the home screen's lists, the user-name suggestions), made from
// one user's summaries.
class VaultObjectCacheLookups {
public:
    using Items = QList<VaultObjectCacheItem>;

    // As `VaultObjectCache::allUsernameDict`, over `items`.
    static QMap<QString, qsizetype> usernameCounts(
        const VaultObjectCache::UserItems& items, bool emailOnly, bool includeShared);
    // The names of `counts`, the most frequent first.
    static QStringList mostFrequentFirst(const QMap<QString, qsizetype>& counts);
    // As `VaultObjectCache::favorites`, of `items`.
    static Items favorites(const Items& items);
    // The `VaultObjectCache::RecentLimit` newest by `date`; summaries without it never appear.
    static Items newest(const Items& items, std::optional<QDateTime> VaultObjectCacheItem::*date);
    // As `VaultObjectCache::frequentlyUsed`, of `items`.
    static Items frequentlyUsed(const Items& items);
};

} // namespace quillmar
