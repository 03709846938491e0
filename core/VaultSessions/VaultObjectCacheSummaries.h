#pragma once

#include <memory>

#include <QList>

#include "core/VaultSessions/VaultObjectCache.h"

namespace quillmar {

class VaultObject;

// A user's summaries made from their items, filed by id without searching the map.
class VaultObjectCacheSummaries {
public:
    // The summaries `VaultObjectCache::summariesOf` stands for.
    static VaultObjectCache::UserItems summariesOf(
        const QList<std::shared_ptr<VaultObject>>& objects, const UserId& userId);
};

} // namespace quillmar
