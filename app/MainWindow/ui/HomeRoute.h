#pragma once

#include <memory>

#include <QMetaType>

#include "core/VaultSessions/VaultObjectCacheItem.h"

namespace quillmar {

class Key;
class Lock;

// Where a row of the home screen leads: an item's detail (from its cached summary), a key's or a
// lock's detail. The host's navigation stack builds the page for it.
struct HomeRoute {
    enum class Kind { password, key, lock };
    Kind kind = Kind::password;
    VaultObjectCacheItem item;
    std::shared_ptr<Key> key;
    std::shared_ptr<Lock> lock;
};

} // namespace quillmar

Q_DECLARE_METATYPE(quillmar::HomeRoute)
