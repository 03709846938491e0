#pragma once

#include <QJsonObject>
#include <QList>

#include "core/Crypto/GCMObject.h"
#include "core/Crypto/SharePackage.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/VaultUser.h"

namespace quillmar {

// One vault item as the web service keeps it: who holds it, its own AES key in wrapped form, and its
// payload sealed under that key. Downloads, uploads, exports and shares all carry this form, and
// every key is always written, "users" even when empty.
class RawVaultObject {
public:
    RawVaultObject(
        VaultObjectId credId, QList<VaultUser> users, SharePackage objKey, GCMObject<QByteArray> encryptedData);

    const VaultObjectId& credId() const { return m_credId; }
    const QList<VaultUser>& users() const { return m_users; }
    const SharePackage& objKey() const { return m_objKey; }
    const GCMObject<QByteArray>& encryptedData() const { return m_encryptedData; }

    static RawVaultObject fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const RawVaultObject&, const RawVaultObject&) = default;

private:
    VaultObjectId m_credId;
    QList<VaultUser> m_users;
    SharePackage m_objKey;
    GCMObject<QByteArray> m_encryptedData;
};

} // namespace quillmar
