#pragma once

#include <QString>

namespace quillmar {

// The name of one keychain item of KeychainStorage: the item's account. The keys the framework uses
// are declared here, once.
struct KeychainStorageKey {
    QString name;

    static const KeychainStorageKey users; // list of User
    static const KeychainStorageKey activeUserId; // user id
    static const KeychainStorageKey login; // not used by any stored property
    static const KeychainStorageKey cachedKeyData; // list of CachedKeyData
    static const KeychainStorageKey serialNumbers; // user id -> SerialNumber
    static const KeychainStorageKey localLockId; // this computer's lock id
    static const KeychainStorageKey vaultObjectCache; // user id -> (vault item id -> VaultObjectCacheItem)
    static const KeychainStorageKey vaultSessionCache; // user id -> vault session id
    static const KeychainStorageKey devicePassword; // text
    static const KeychainStorageKey websiteIconSHA1; // text -> FaviconLoader::CacheStatus

    friend bool operator==(const KeychainStorageKey&, const KeychainStorageKey&) = default;
};

} // namespace quillmar
