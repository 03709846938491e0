#include "core/VaultWeb/RawVaultObject.h"

#include "core/Crypto/AesCipherError.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

RawVaultObject::RawVaultObject(
    VaultObjectId credId, QList<VaultUser> users, SharePackage objKey, GCMObject<QByteArray> encryptedData)
    : m_credId(std::move(credId))
    , m_users(std::move(users))
    , m_objKey(std::move(objKey))
    , m_encryptedData(std::move(encryptedData))
{
}

RawVaultObject RawVaultObject::make(const VaultObject& item, const ContentEncryptionKey& cek)
{
    const QByteArray plaintext = item.decryptedVaultRawObject().plaintext();
    GCMObject<QByteArray> encryptedData = encryptDataUnderAESKey(item.aesKey(), plaintext, makeNonce());
    SharePackage objKey(encryptAESKeyUnderCEK(cek, item.aesKey(), makeNonce()));
    return RawVaultObject(item.credId(), item.users(), std::move(objKey), std::move(encryptedData));
}

std::shared_ptr<VaultObject> RawVaultObject::open(const UserId& userId, const ContentEncryptionKey& cek) const
{
    Opener opener;
    return open(userId, cek, opener);
}

std::shared_ptr<VaultObject> RawVaultObject::open(
    const UserId& userId, const ContentEncryptionKey& cek, Opener& opener) const
{
    const auto* owned = std::get_if<SharePackage::Owned>(&m_objKey.type());
    if (!owned) {
        throw AesCipherError(AesCipherErrorCode::InvalidKeySize);
    }
    AESKey itemKey(decryptInto(opener.itemKeys, cek, owned->aes).toByteArray());
    std::optional<OpenedPayload> payload = opener.reader.read(decryptInto(opener.payloads, itemKey, m_encryptedData));
    if (!payload) {
        return nullptr;
    }
    return std::make_shared<VaultObject>(userId, m_credId, m_users, std::move(*payload), std::move(itemKey));
}

RawVaultObject RawVaultObject::fromJson(const QJsonObject& object)
{
    return RawVaultObject(json::field<VaultObjectId>(object, QStringLiteral("credId")),
        json::field<QList<VaultUser>>(object, QStringLiteral("users")),
        json::field<SharePackage>(object, QStringLiteral("objKey")),
        json::field<GCMObject<QByteArray>>(object, QStringLiteral("encryptedData")));
}

QJsonObject RawVaultObject::toJson() const
{
    QJsonObject object;
    json::put(object, QStringLiteral("credId"), m_credId);
    json::put(object, QStringLiteral("users"), m_users);
    json::put(object, QStringLiteral("objKey"), m_objKey);
    json::put(object, QStringLiteral("encryptedData"), m_encryptedData);
    return object;
}

} // namespace quillmar
