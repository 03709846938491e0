#include "core/Foundation/KeychainStorageKey.h"

namespace quillmar {

const KeychainStorageKey KeychainStorageKey::users { QStringLiteral("Users"), QStringLiteral("id") };
const KeychainStorageKey KeychainStorageKey::activeUserId { QStringLiteral("ActiveUserId") };
const KeychainStorageKey KeychainStorageKey::login { QStringLiteral("Login") };
const KeychainStorageKey KeychainStorageKey::cachedKeyData { QStringLiteral("Cached Key Data"),
    QStringLiteral("userId") };
const KeychainStorageKey KeychainStorageKey::serialNumbers { QStringLiteral("Serial Numbers") };
const KeychainStorageKey KeychainStorageKey::localLockId { QStringLiteral("localLockId") };
const KeychainStorageKey KeychainStorageKey::vaultObjectCache { QStringLiteral("vaultObjectCache") };
const KeychainStorageKey KeychainStorageKey::vaultSessionCache { QStringLiteral("vaultSessionCache") };
const KeychainStorageKey KeychainStorageKey::devicePassword { QStringLiteral("devicePassword") };
const KeychainStorageKey KeychainStorageKey::websiteIconSHA1 { QStringLiteral("websiteIconSHA1") };

} // namespace quillmar
