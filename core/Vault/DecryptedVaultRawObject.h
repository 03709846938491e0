#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/RawVaultUser.h"
#include "core/Vault/VaultMeta.h"
#include "core/Vault/VaultPayloadRecord.h"
#include "core/Vault/VaultUsage.h"

namespace quillmar {

// An item's opened payload: its login, usages and meta entries, and, in records handed to browser
// extensions, its id, user id and users. It holds the whole opened object, so keys written by other
// clients stay until a property write replaces them.
class DecryptedVaultRawObject : public VaultPayloadRecord {
public:
    DecryptedVaultRawObject() = default;
    explicit DecryptedVaultRawObject(QJsonObject dictionary);
    // Writes "type" ("credBase"), "username", "password", "usages", "meta" and "users" (also when
    // empty), then the ids that are given.
    DecryptedVaultRawObject(const QString& username, const QString& password, const QList<VaultUsage>& usages,
        const QList<VaultMeta>& meta, const QList<RawVaultUser>& users,
        const std::optional<VaultObjectId>& credId = std::nullopt, const std::optional<UserId>& userId = std::nullopt);

    // The payload of opened bytes: JSON text in UTF-8, UTF-16 or UTF-32 of either byte order. None
    // when the text is no JSON object. Many payloads in a row, or ones whose login is to be kept
    // apart, are read with a `VaultPayloadReader`.
    static std::optional<DecryptedVaultRawObject> fromPlaintext(QByteArrayView plaintext);
    // The sealed form's plaintext: compact JSON as UTF-16 little-endian, without a byte-order mark.
    QByteArray plaintext() const;
};

} // namespace quillmar
