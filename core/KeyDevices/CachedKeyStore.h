#pragma once

#include <memory>
#include <optional>

#include <QList>

#include "core/Foundation/KeychainStorage.h"
#include "core/KeyDevices/CachedKeyData.h"

namespace quillmar {

// Each user's cached key data, in the keychain item "Cached Key Data" (a JSON array in list order).
// No copy in memory: every call reads the item, and a change writes the whole list back; elements
// this version cannot read stay in the item where they were. While the item cannot be read, reads
// answer as for an empty list and changes store nothing; only `deleteAllItems()` writes regardless.
class CachedKeyStore {
public:
    // Writes the empty list when the item is missing.
    explicit CachedKeyStore(std::shared_ptr<platform::Keychain> keychain);

    int count() const;
    QList<CachedKeyData> allItems() const;
    // The first item of the user.
    std::optional<CachedKeyData> cachedKeyData(const UserId& userId) const;
    // Replaces the user's item in place, or appends one.
    void saveCachedKeyData(const CachedKeyData& data) const;
    // Removes every item of the user.
    void deleteItem(const UserId& userId) const;
    void deleteAllItems() const;

private:
    KeychainStorage<QList<CachedKeyData>> m_cachedKeyDataInKeychain;
};

} // namespace quillmar
