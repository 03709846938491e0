#pragma once

#include <optional>

#include <QJsonObject>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Crypto/GCMObject.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/KeyDevices/CachedKeyDataError.h"
#include "core/KeyDevices/SerialNumber.h"

namespace quillmar {

// A user's key-encryption key with the key's serial number, kept so that the vault key can be
// unwrapped again without the key or the web service. JSON: {"KEK", "serialNumber", "userId"}, all
// required. Read by hand: a serial number has no empty state to start reading from.
struct CachedKeyData {
    KeyEncryptionKey KEK;
    SerialNumber serialNumber;
    UserId userId;

    const UserId& id() const { return userId; }

    // The cached data of a user from the web service's sealed KEK. Throws
    // CachedKeyDataError::userIsNotKey, before decrypting anything, for a user without key or serial
    // number; a failed decryption is logged and its error thrown on.
    static CachedKeyData fromVaultKey(const UserId& userId, const std::optional<SerialNumber>& serialNumber,
        const std::optional<EncryptionKey>& encryptionKey, const GCMObject<KeyEncryptionKey>& sealedKEK);

    static CachedKeyData fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

} // namespace quillmar
