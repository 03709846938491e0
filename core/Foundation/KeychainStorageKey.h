#pragma once

#include <utility>

#include <QString>

namespace quillmar {

// The name of one keychain item of KeychainStorage: the item's account. The keys the framework uses
// are declared here, once.
struct KeychainStorageKey {
    explicit KeychainStorageKey(QString itemName, QString elementIdName = {})
        : name(std::move(itemName))
        , elementIdKey(std::move(elementIdName))
    {
    }

    QString name;
    // For an item that holds a list of records: the JSON key of each record's identity, by which a
    // record written back is matched with the one stored before it. Empty for anything else.
    QString elementIdKey;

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
