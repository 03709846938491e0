#pragma once

#include <memory>

#include <QJsonObject>
#include <QList>

#include "core/Crypto/AesGcmOpener.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/SharePackage.h"
#include "core/Foundation/AccountIdentifiers.h"
#include "core/Vault/VaultPayloadReader.h"
#include "core/Vault/VaultUser.h"

namespace quillmar {

class VaultObject;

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

    // Seals `item` for the service: its payload as UTF-16LE JSON under its own key, and that key
    // under the vault's CEK, each with a fresh nonce. Throws the sealing's error.
    static RawVaultObject make(const VaultObject& item, const ContentEncryptionKey& cek);

    // Opens this record for `userId`: the item key from the CEK-sealed `objKey`, then the payload
    // (JSON in UTF-8, -16 or -32 of either byte order). Null when the payload is no JSON object, so
    // the item is left out of the vault. Throws `AesCipherError` when a key or the payload does not
    // open, including an item key still RSA-encrypted to this vault (a share not yet accepted).
    std::shared_ptr<VaultObject> open(const UserId& userId, const ContentEncryptionKey& cek) const;

    // What opening items one after another reuses: the cipher contexts, one for the item keys (all
    // under the same CEK, whose key schedule it keeps) and one for the payloads, and the reader with
    // the buffers that hold each opened payload until it is parsed, so that an item costs no set-up
    // and no fresh memory for text thrown away at once. The buffers are overwritten with zeros when
    // it ends. One thread at a time.
    struct Opener {
        AesGcmOpener itemKeys;
        AesGcmOpener payloads;
        VaultPayloadReader reader;
    };
    // `open` with the caller's opener, for many items in a row.
    std::shared_ptr<VaultObject> open(const UserId& userId, const ContentEncryptionKey& cek, Opener& opener) const;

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
