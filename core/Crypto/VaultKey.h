#pragma once

#include <QJsonObject>

#include "core/Crypto/AesKeys.h"
#include "core/Crypto/Encryptable.h"
#include "core/Crypto/GCMObject.h"
#include "core/Crypto/PEM.h"

namespace quillmar {

// A vault's keys as the web service stores them: the RSA public key in clear, the RSA private key
// sealed under the vault's KEK (AES-256-GCM, nonce `kekIv`), and the vault's CEK encrypted to the
// public key. The KEK itself travels apart, sealed under each key device's `EncryptionKey`.
// JSON: {"publicKey": PEM text, "privateKey": sealed object, "CEK": base64}.
class VaultKey {
public:
    VaultKey(PEM::PublicKey publicKey, GCMObject<PEM::PrivateKey> privateKey, Encrypted<ContentEncryptionKey> cek)
        : m_publicKey(std::move(publicKey))
        , m_privateKey(std::move(privateKey))
        , m_cek(std::move(cek))
    {
    }

    // Seals `privateKey` under `kek` with `kekIv` and encrypts `cek` to `publicKey`; the KEK and the
    // nonce are used, not kept. Throws the first failure (`AesCipherError` or `RsaError`), logged.
    VaultKey(const PEM::PublicKey& publicKey, const PEM::PrivateKey& privateKey, const KeyEncryptionKey& kek,
        const ContentEncryptionKey& cek, const Nonce& kekIv);

    const PEM::PublicKey& publicKey() const { return m_publicKey; }
    const GCMObject<PEM::PrivateKey>& privateKey() const { return m_privateKey; }
    const Encrypted<ContentEncryptionKey>& CEK() const { return m_cek; }

    static VaultKey fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const VaultKey&, const VaultKey&) = default;

private:
    PEM::PublicKey m_publicKey;
    GCMObject<PEM::PrivateKey> m_privateKey;
    Encrypted<ContentEncryptionKey> m_cek;
};

} // namespace quillmar
