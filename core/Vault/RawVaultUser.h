#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/RecordStorage.h"

namespace quillmar {

class VaultUser;

// One user of an item inside a payload record: "userId", "name", "email" and "permission" (singular).
class RawVaultUser {
public:
    RawVaultUser() = default;
    explicit RawVaultUser(QJsonObject dictionary);
    explicit RawVaultUser(const VaultUser& vaultUser);

    const QJsonObject& rawDictionary() const { return m_storage.rawDictionary(); }

    std::optional<UserId> userId() const;
    void setUserId(const std::optional<UserId>& userId);
    QString name() const;
    void setName(const QString& name);
    QString email() const;
    void setEmail(const QString& email);
    // The raw value of the user's `VaultUser::PermissionOptions`, under "permission"; 0 for anything
    // but a whole number from 0 to 4294967295.
    quint32 permissions() const;
    void setPermissions(quint32 permissions);

private:
    RecordStorage m_storage;
};

} // namespace quillmar
