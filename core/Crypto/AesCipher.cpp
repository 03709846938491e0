#include "core/Crypto/AesCipher.h"

#include <climits>

#include <openssl/core_names.h>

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

} // namespace detail

namespace {

using detail::failAes;

void checkLength(qsizetype length)
{
    if (length > INT_MAX) {
        failAes(AesCipherErrorCode::InvalidInput);
    }
}

openssl::CipherContext startGcm(
    const QByteArray& key, const QByteArray& nonce, const QByteArray& additionalData, bool encrypting)
{
    const EVP_CIPHER* cipher = detail::aesCipher(detail::AesMode::Gcm, key.size());
    // GCM needs at least one byte of IV.
    if (nonce.isEmpty()) {
        failAes(AesCipherErrorCode::InvalidInput);
    }
    checkLength(nonce.size());
    checkLength(additionalData.size());
    openssl::CipherContext context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex2(context.get(), cipher, nullptr, nullptr, encrypting ? 1 : 0, nullptr) != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1) {
        failAes(AesCipherErrorCode::InvalidInput);
    }
    if (EVP_CipherInit_ex2(
            context.get(), nullptr, openssl::bytes(key), openssl::bytes(nonce), encrypting ? 1 : 0, nullptr)
        != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    int ignored = 0;
    if (!additionalData.isEmpty()
        && EVP_CipherUpdate(context.get(), nullptr, &ignored, openssl::bytes(additionalData),
               static_cast<int>(additionalData.size()))
            != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    return context;
}

} // namespace

QByteArray AesCipher::sealGcm(
    const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext, const QByteArray& additionalData)
{
    checkLength(plaintext.size() + TagLength);
    openssl::CipherContext context = startGcm(key, nonce, additionalData, true);
    QByteArray output(plaintext.size() + TagLength, Qt::Uninitialized);
    int written = 0;
    if (!plaintext.isEmpty()
        && EVP_EncryptUpdate(context.get(), openssl::bytes(output), &written, openssl::bytes(plaintext),
               static_cast<int>(plaintext.size()))
            != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    int finalWritten = 0;
    if (EVP_EncryptFinal_ex(context.get(), openssl::bytes(output) + written, &finalWritten) != 1
        || written + finalWritten != plaintext.size()) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagLength, openssl::bytes(output) + plaintext.size())
        != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    return output;
}

QByteArray AesCipher::openGcm(
    const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed, const QByteArray& additionalData)
{
    if (sealed.size() < TagLength) {
        failAes(AesCipherErrorCode::InvalidInput);
    }
    checkLength(sealed.size());
    openssl::CipherContext context = startGcm(key, nonce, additionalData, false);
    const qsizetype cipherLength = sealed.size() - TagLength;
    QByteArray output(cipherLength, Qt::Uninitialized);
    int written = 0;
    if (cipherLength > 0
        && EVP_DecryptUpdate(
               context.get(), openssl::bytes(output), &written, openssl::bytes(sealed), static_cast<int>(cipherLength))
            != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    // OpenSSL copies the tag in and never writes through the pointer; the tag is read where it lies.
    unsigned char* tag = const_cast<unsigned char*>(openssl::bytes(sealed)) + cipherLength;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagLength, tag) != 1) {
        failAes(AesCipherErrorCode::CipherFailed);
    }
    int finalWritten = 0;
    if (EVP_DecryptFinal_ex(context.get(), openssl::bytes(output) + written, &finalWritten) != 1) {
        // Nothing of an unauthenticated plaintext leaves this function.
        OPENSSL_cleanse(output.data(), static_cast<size_t>(output.size()));
        failAes(AesCipherErrorCode::DecryptionFailed);
    }
    return output;
}

} // namespace quillmar
