#pragma once

#include <optional>

#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/RecordStorage.h"
#include "core/Vault/RawVaultUser.h"
#include "core/Vault/VaultMeta.h"
#include "core/Vault/VaultType.h"
#include "core/Vault/VaultUsage.h"

namespace quillmar {

// The typed keys that an item's opened payload and the record a browser extension receives of it have
// in common, over the one dictionary the record holds. Reads never fail (what does not read as the
// property's kind gives its default and stays in the dictionary); a write replaces the key's value.
class VaultPayloadRecord {
public:
    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    // "credBase" whatever "type" holds: there is no other kind to read.
    VaultType type() const;
    void setType(VaultType type);
    QString username() const;
    void setUsername(const QString& username);
    QString password() const;
    void setPassword(const QString& password);
    QList<VaultUsage> usages() const;
    void setUsages(const QList<VaultUsage>& usages);
    QList<VaultMeta> meta() const;
    void setMeta(const QList<VaultMeta>& meta);
    QList<RawVaultUser> users() const;
    void setUsers(const QList<RawVaultUser>& users);
    // None for anything but UUID text; writing none removes the key.
    std::optional<VaultObjectId> credId() const;
    void setCredId(const std::optional<VaultObjectId>& credId);
    std::optional<UserId> userId() const;
    void setUserId(const std::optional<UserId>& userId);

protected:
    VaultPayloadRecord() = default;
    explicit VaultPayloadRecord(QJsonObject dictionary)
        : m_storage(std::move(dictionary))
    {
    }

    RecordStorage m_storage;
};

} // namespace quillmar
