#pragma once

#include <QByteArray>

#include "core/VaultSessions/VaultObjectCache.h"

namespace quillmar {

// The item cache's own record writer: the keychain item's bytes, written straight from the summaries.
class VaultObjectCacheWriter {
public:
    using Cache = VaultObjectCache::Cache;
    using UserItems = VaultObjectCache::UserItems;

    // The bytes `VaultObjectCache::encode` stands for.
    static QByteArray encode(const Cache& cache);
};

} // namespace quillmar
