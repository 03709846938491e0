#pragma once

#include <QByteArray>
#include <QString>

#include "core/Crypto/Encryptable.h"
#include "core/Foundation/TypesafeWrapper.h"

// A vault's RSA-4096 key pair and its four operations. The public key is PEM text of its
// SubjectPublicKeyInfo; the private key is the PEM text of its PKCS #1 RSAPrivateKey, held as
// UTF-16 little-endian bytes (the form the KEK seals). Encryption is RSAES-PKCS1-v1_5 and signatures
// RSASSA-PKCS1-v1_5 over SHA-512. Everything here is stateless and may run on any thread; key
// generation takes seconds, so callers on the GUI thread run it through QtConcurrent.
namespace quillmar::PEM {

struct PublicKeyWrapper;
struct PrivateKeyWrapper;

using PublicKey = TypesafeWrapper<QString, PublicKeyWrapper>;
using PrivateKey = TypesafeWrapper<QByteArray, PrivateKeyWrapper>;

struct KeyPair {
    PublicKey publicKey;
    PrivateKey privateKey;
};

// A new 4096-bit pair. Throws `RsaError`.
KeyPair generateKeyPair();

// The private key whose PEM text is `text`, as its UTF-16 little-endian bytes. Throws `RsaError`
// (invalid key) for text that has no UTF-16 form.
PrivateKey privateKeyFromString(const QString& text);

// The PKCS #1 RSAPublicKey DER of the key. Throws `RsaError`; logs nothing.
QByteArray toPKCS1DER(const PublicKey& publicKey);

// The SHA-512 RSASSA-PKCS1-v1_5 signature of `challenge` (512 bytes for 4096-bit keys; the same
// bytes every time). Throws `RsaError`; logs nothing.
QByteArray sign(const PrivateKey& privateKey, const QByteArray& challenge);

// Checks `signature`, RSASSA-PKCS1-v1_5 over SHA-512, of `message` with the RSA public key given as
// its PKCS #1 RSAPublicKey DER. True for a valid signature, false for one that does not match; throws
// `CryptoStatusError` when no verdict is possible (a key that does not decode, a library failure).
bool verify(const QByteArray& pkcs1Der, const QByteArray& message, const QByteArray& signature);

namespace detail {
QByteArray encryptLogged(const PublicKey& publicKey, const QByteArray& plaintext, const QString& valueTypeName);
QByteArray decryptLogged(const PrivateKey& privateKey, const QByteArray& ciphertext, const QString& valueTypeName);
} // namespace detail

// Encrypts `data` to `publicKey`. Throws `RsaError` after an error line naming the value's type.
template <Encryptable Plain> Encrypted<Plain> encrypt(const PublicKey& publicKey, const Plain& data)
{
    return Encrypted<Plain>(detail::encryptLogged(publicKey, encryptableBytes(data), cryptoTypeName<Plain>()));
}

// Decrypts `data` with `privateKey`. Every failure that depends on the ciphertext gives the same
// `RsaError` and the same error line, so a peer who sent it learns nothing about its padding.
template <Encryptable Plain> Plain decrypt(const PrivateKey& privateKey, const Encrypted<Plain>& data)
{
    return encryptableFromBytes<Plain>(detail::decryptLogged(privateKey, data.rawValue(), cryptoTypeName<Plain>()));
}

} // namespace quillmar::PEM
