#pragma once

#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/Encryptable.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

class AesGcmOpener;

// A value sealed with AES-GCM: the ciphertext with its 16-byte tag appended, the nonce and the
// additional authenticated data. `Plain` is not stored; it only says what opening gives back.
// JSON: {"encryptedData", "nonce", "extraAuthenticatedData"?} with bytes as base64.
template <Encryptable Plain> class GCMObject {
public:
    using PlainType = Plain;

    GCMObject(QByteArray encryptedData, Nonce nonce, std::optional<QByteArray> extraAuthenticatedData)
        : m_encryptedData(std::move(encryptedData))
        , m_nonce(std::move(nonce))
        , m_extraAuthenticatedData(std::move(extraAuthenticatedData))
    {
    }

    const QByteArray& encryptedData() const { return m_encryptedData; }
    const Nonce& nonce() const { return m_nonce; }
    const std::optional<QByteArray>& extraAuthenticatedData() const { return m_extraAuthenticatedData; }

    static GCMObject fromJson(const QJsonObject& object)
    {
        return GCMObject(json::field<QByteArray>(object, QStringLiteral("encryptedData")),
            json::field<Nonce>(object, QStringLiteral("nonce")),
            json::optionalField<QByteArray>(object, QStringLiteral("extraAuthenticatedData")));
    }

    QJsonObject toJson() const
    {
        QJsonObject object;
        json::put(object, QStringLiteral("encryptedData"), m_encryptedData);
        json::put(object, QStringLiteral("nonce"), m_nonce);
        json::put(object, QStringLiteral("extraAuthenticatedData"), m_extraAuthenticatedData);
        return object;
    }

    friend bool operator==(const GCMObject&, const GCMObject&) = default;

private:
    QByteArray m_encryptedData;
    Nonce m_nonce;
    std::optional<QByteArray> m_extraAuthenticatedData;
};

namespace detail {
// The one seal and open of every AES key; on failure they log the type names and rethrow.
QByteArray sealLogged(const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext,
    const QString& keyTypeName, const QString& valueTypeName);
QByteArray openLogged(const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed,
    const QByteArray& additionalData, const QString& keyTypeName, const QString& valueTypeName);
QByteArrayView openLogged(AesGcmOpener& opener, const QByteArray& key, const QByteArray& nonce,
    const QByteArray& sealed, QByteArrayView additionalData, const QString& keyTypeName, const QString& valueTypeName);
} // namespace detail

// Seals `data` under `key` with the caller's nonce and no additional data. Throws `AesCipherError`.
template <AESKeyProtocol Key, Encryptable Plain>
GCMObject<Plain> encrypt(const Key& key, const Plain& data, const Nonce& iv)
{
    QByteArray sealed = detail::sealLogged(
        aesKeyBytes(key), iv.rawValue(), encryptableBytes(data), cryptoTypeName<Key>(), cryptoTypeName<Plain>());
    return GCMObject<Plain>(std::move(sealed), iv, QByteArray());
}

// Opens `sealed` under `key`; absent additional data counts as empty. Throws `AesCipherError`.
template <AESKeyProtocol Key, Encryptable Plain> Plain decrypt(const Key& key, const GCMObject<Plain>& sealed)
{
    return encryptableFromBytes<Plain>(
        detail::openLogged(aesKeyBytes(key), sealed.nonce().rawValue(), sealed.encryptedData(),
            sealed.extraAuthenticatedData().value_or(QByteArray()), cryptoTypeName<Key>(), cryptoTypeName<Plain>()));
}

// Opens `sealed` under `key` as `decrypt` does, with its errors and log line, into `opener`'s buffer:
// the bytes stay valid until the opener's next open. For opening many values in a row.
template <AESKeyProtocol Key, Encryptable Plain>
QByteArrayView decryptInto(AesGcmOpener& opener, const Key& key, const GCMObject<Plain>& sealed)
{
    const std::optional<QByteArray>& additionalData = sealed.extraAuthenticatedData();
    return detail::openLogged(opener, aesKeyBytes(key), sealed.nonce().rawValue(), sealed.encryptedData(),
        additionalData ? QByteArrayView(*additionalData) : QByteArrayView(), cryptoTypeName<Key>(),
        cryptoTypeName<Plain>());
}

// The two seals of a vault item: its payload under its own key, and its key under the vault's CEK.
inline GCMObject<QByteArray> encryptDataUnderAESKey(const AESKey& key, const QByteArray& data, const Nonce& iv)
{
    return encrypt(key, data, iv);
}

inline GCMObject<AESKey> encryptAESKeyUnderCEK(const ContentEncryptionKey& cek, const AESKey& itemKey, const Nonce& iv)
{
    return encrypt(cek, itemKey, iv);
}

} // namespace quillmar
