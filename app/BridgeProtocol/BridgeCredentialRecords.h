#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QJsonObject>

#include <qcoro/qcorotask.h>

#include "core/Foundation/AccountIdentifiers.h"

namespace quillmar {

class DecryptedVaultRawObject;
class User;
class VaultObject;
class VaultSessionManager;

// What the bridge's commands hand out of an item, and where they find an account's loaded vault.
class BridgeCredentialRecords {
public:
    BridgeCredentialRecords() = delete;

    // The flat record of a credential list: no password, no one-time-password secret, no passkey
    // private key, no password history; usages of unknown kinds left out.
    static QJsonObject listRecord(const VaultObject& item, const UserId& userId, bool isGlobalChimeMFAEnabled);
    // The item's own stored shape with its secrets, less passkey private keys and unknown usages.
    static QJsonObject credentialRecord(const VaultObject& item, const UserId& userId);

    // The account's vault session manager; none when the account has none.
    static std::shared_ptr<VaultSessionManager> sessionManager(User& user);
    // Creates `item` without the service's copy, then fetches it as the add screen does. Once the
    // service holds the item a failed fetch is only logged: the extension must not ask again and get
    // a second item. Errors of the create itself are thrown.
    static QCoro::Task<> createVaultObject(
        std::shared_ptr<VaultSessionManager> manager, std::shared_ptr<VaultObject> item);

    // The payload as a JSON object; a `DecodingError` for anything else.
    static QJsonObject payloadObject(const QByteArray& data);
    static QByteArray encoded(const QJsonObject& object);
    // A UUID text under `key`: a `DecodingError` when it is missing (unless optional), not text, or no UUID.
    static LowercaseUUID uuidField(const QJsonObject& object, const QString& key);
    static std::optional<LowercaseUUID> optionalUuidField(const QJsonObject& object, const QString& key);
    static QString textField(const QJsonObject& object, const QString& key);

private:
    static DecryptedVaultRawObject rewritten(const VaultObject& item, const UserId& userId, bool keepSecrets);
};

} // namespace quillmar
