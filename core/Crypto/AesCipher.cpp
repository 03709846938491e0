#include "core/Crypto/AesCipher.h"

#include <climits>
#include <cstring>

#include <openssl/core_names.h>
#include <openssl/crypto.h>

#include "core/Crypto/AesOpenSsl.h"
#include "core/Crypto/OpenSslKeyHandles.h"

namespace quillmar {

namespace detail {

const EVP_CIPHER* aesCipher(AesMode mode, qsizetype keyLength)
{
    static const EVP_CIPHER* const ciphers[2][3] = {
        { EVP_CIPHER_fetch(nullptr, "AES-128-GCM", nullptr), EVP_CIPHER_fetch(nullptr, "AES-192-GCM", nullptr),
            EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr) },
        { EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr), EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr),
            EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr) },
    };
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) {
        failAes(AesCipherErrorCode::InvalidKeySize);
    }
    const EVP_CIPHER* cipher = ciphers[mode == AesMode::Gcm ? 0 : 1][(keyLength - 16) / 8];
    if (!cipher) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    return cipher;
}

void failAes(AesCipherErrorCode code)
{
    openssl::discardErrors();
    throw AesCipherError(code);
}

namespace {

void gcmCheckLength(qsizetype length)
{
    if (length > INT_MAX) {
        failAes(AesCipherErrorCode::InvalidInput);
    }
}

const unsigned char* gcmBytes(QByteArrayView bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

} // namespace

GcmContext::~GcmContext()
{
    OPENSSL_cleanse(key, sizeof(key));
}

void startGcm(GcmContext& gcm, QByteArrayView key, QByteArrayView nonce, QByteArrayView additionalData, bool encrypting)
{
    const EVP_CIPHER* cipher = aesCipher(AesMode::Gcm, key.size());
    // GCM needs at least one byte of IV.
    if (nonce.isEmpty()) {
        failAes(AesCipherErrorCode::InvalidInput);
    }
    gcmCheckLength(nonce.size());
    gcmCheckLength(additionalData.size());
    if (!gcm.context) {
        gcm.context.reset(EVP_CIPHER_CTX_new());
        if (!gcm.context) {
            failAes(AesCipherErrorCode::CipherFailed);
        }
    }
    EVP_CIPHER_CTX* context = gcm.context.get();
    if (gcm.cipher != cipher) {
        // Forgotten first, so that a failure below never leaves a context that claims a set-up.
        gcm.cipher = nullptr;
        gcm.nonceLength = 0;
        gcm.keyLength = 0;
        if (EVP_CipherInit_ex2(context, cipher, nullptr, nullptr, encrypting ? 1 : 0, nullptr) != 1) {
            failAes(AesCipherErrorCode::CipherFailed);
        }
        gcm.cipher = cipher;
    }
    if (gcm.nonceLength != nonce.size()) {
        gcm.nonceLength = 0;
        if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1) {
            failAes(AesCipherErrorCode::InvalidInput);
        }
        gcm.nonceLength = nonce.size();
    }
    // The nonce is always set anew, which also starts a new message on a context used before; the key
    // only when it changed (compared in constant time, as every secret).
    const bool sameKey
        = gcm.keyLength == key.size() && CRYPTO_memcmp(gcm.key, key.data(), static_cast<size_t>(key.size())) == 0;
    if (!sameKey) {
        gcm.keyLength = 0;
    }
    if (EVP_CipherInit_ex2(
            context, nullptr, sameKey ? nullptr : gcmBytes(key), gcmBytes(nonce), encrypting ? 1 : 0, nullptr)
        != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    if (!sameKey) {
        std::memcpy(gcm.key, key.data(), static_cast<size_t>(key.size()));
        gcm.keyLength = key.size();
    }
    int ignored = 0;
    if (!additionalData.isEmpty()
        && EVP_CipherUpdate(
               context, nullptr, &ignored, gcmBytes(additionalData), static_cast<int>(additionalData.size()))
            != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
}

void openGcm(GcmContext& gcm, QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed,
    QByteArrayView additionalData, char* plaintext)
{
    if (sealed.size() < AesCipher::TagLength) {
        failAes(AesCipherErrorCode::InvalidInput);
    }
    gcmCheckLength(sealed.size());
    startGcm(gcm, key, nonce, additionalData, false);
    EVP_CIPHER_CTX* context = gcm.context.get();
    const qsizetype cipherLength = sealed.size() - AesCipher::TagLength;
    auto* output = reinterpret_cast<unsigned char*>(plaintext);
    int written = 0;
    if (cipherLength > 0
        && EVP_DecryptUpdate(context, output, &written, gcmBytes(sealed), static_cast<int>(cipherLength)) != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    // OpenSSL copies the tag in and never writes through the pointer; the tag is read where it lies.
    unsigned char* tag = const_cast<unsigned char*>(gcmBytes(sealed)) + cipherLength;
    if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, AesCipher::TagLength, tag) != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    int finalWritten = 0;
    if (EVP_DecryptFinal_ex(context, output + written, &finalWritten) != 1) {
        // Nothing of an unauthenticated plaintext leaves this function.
        OPENSSL_cleanse(plaintext, static_cast<size_t>(cipherLength));
        failAes(AesCipherErrorCode::DecryptionFailed);
    }
}

} // namespace detail

QByteArray AesCipher::sealGcm(
    const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext, const QByteArray& additionalData)
{
    detail::gcmCheckLength(plaintext.size() + TagLength);
    detail::GcmContext gcm;
    detail::startGcm(gcm, key, nonce, additionalData, true);
    EVP_CIPHER_CTX* context = gcm.context.get();
    QByteArray output(plaintext.size() + TagLength, Qt::Uninitialized);
    int written = 0;
    if (!plaintext.isEmpty()
        && EVP_EncryptUpdate(
               context, openssl::bytes(output), &written, openssl::bytes(plaintext), static_cast<int>(plaintext.size()))
            != 1) {
        detail::failAes(AesCipherErrorCode::CipherFailed);
    }
    int finalWritten = 0;
    if (EVP_EncryptFinal_ex(context, openssl::bytes(output) + written, &finalWritten) != 1
        || written + finalWritten != plaintext.size()) {
        detail::failAes(AesCipherErrorCode::CipherFailed);
    }
    if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, TagLength, openssl::bytes(output) + plaintext.size()) != 1) {
        detail::failAes(AesCipherErrorCode::CipherFailed);
    }
    return output;
}

QByteArray AesCipher::openGcm(
    const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed, const QByteArray& additionalData)
{
    // The length is checked before the buffer is made; `detail::openGcm` checks it again.
    if (sealed.size() < TagLength) {
        detail::failAes(AesCipherErrorCode::InvalidInput);
    }
    QByteArray output(sealed.size() - TagLength, Qt::Uninitialized);
    detail::GcmContext gcm;
    detail::openGcm(gcm, key, nonce, sealed, additionalData, output.data());
    return output;
}

} // namespace quillmar
