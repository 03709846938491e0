#include "core/Crypto/PEM.h"

#include <climits>
#include <optional>

#include <openssl/core_names.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "base/QMLogger.h"
#include "core/Crypto/Bytes.h"
#include "core/Crypto/OpenSslKeyHandles.h"
#include "core/Crypto/CryptoStatusError.h"
#include "core/Crypto/RsaError.h"

namespace quillmar::PEM {

namespace {

constexpr int KeyBits = 4096;
constexpr qsizetype LineLength = 64;

struct Armour {
    QLatin1StringView begin;
    QLatin1StringView end;
};

constexpr Armour PublicKeyArmour { QLatin1StringView("-----BEGIN PUBLIC KEY-----"),
    QLatin1StringView("-----END PUBLIC KEY-----") };
constexpr Armour RsaPrivateKeyArmour { QLatin1StringView("-----BEGIN RSA PRIVATE KEY-----"),
    QLatin1StringView("-----END RSA PRIVATE KEY-----") };
constexpr Armour PrivateKeyArmour { QLatin1StringView("-----BEGIN PRIVATE KEY-----"),
    QLatin1StringView("-----END PRIVATE KEY-----") };

[[noreturn]] void fail(RsaErrorCode code)
{
    openssl::discardErrors();
    throw RsaError(code);
}

// Begin line, the base64 in lines of 64 characters, end line; line feeds only, none at the end.
QString armoured(const Armour& armour, const QByteArray& der)
{
    const QByteArray base64 = der.toBase64();
    QString text = armour.begin + u'\n';
    for (qsizetype at = 0; at < base64.size(); at += LineLength) {
        text += QString::fromLatin1(base64.mid(at, LineLength)) + u'\n';
    }
    return text + armour.end;
}

// The DER under `armour`, or nothing when the text is not under it. Carriage returns are ignored,
// and so is every character between the armour lines that is not base64.
std::optional<QByteArray> unarmoured(QString text, const Armour& armour)
{
    text.remove(u'\r');
    const QString begin = armour.begin + u'\n';
    if (!text.startsWith(begin)) {
        return std::nullopt;
    }
    const qsizetype end = text.indexOf(u'\n' + armour.end, begin.size() - 1);
    if (end < 0) {
        return std::nullopt;
    }
    const QString body = text.mid(begin.size(), qMax<qsizetype>(0, end - begin.size()));
    return QByteArray::fromBase64(body.toLatin1());
}

bool isRsa(const openssl::PKey& key)
{
    return key && EVP_PKEY_is_a(key.get(), "RSA") == 1;
}

openssl::PKey publicKeyFromPem(const PublicKey& publicKey)
{
    const std::optional<QByteArray> der = unarmoured(publicKey.rawValue(), PublicKeyArmour);
    if (!der || der->size() > INT_MAX) {
        fail(RsaErrorCode::InvalidKey);
    }
    // A SubjectPublicKeyInfo, or a bare PKCS #1 RSAPublicKey under the same armour.
    const unsigned char* cursor = openssl::bytes(*der);
    openssl::PKey key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der->size())));
    if (!key) {
        cursor = openssl::bytes(*der);
        key.reset(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, static_cast<long>(der->size())));
    }
    if (!isRsa(key)) {
        fail(RsaErrorCode::InvalidKey);
    }
    return key;
}

// The UTF-16 little-endian text of a private key; unpaired surrogates or an odd byte count are not text.
QString utf16Text(const QByteArray& bytes)
{
    if (bytes.size() % 2 != 0) {
        fail(RsaErrorCode::InvalidKey);
    }
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            fail(RsaErrorCode::InvalidKey);
        }
    }
    return text;
}

openssl::PKey privateKeyFromPem(const PrivateKey& privateKey)
{
    QString text = utf16Text(privateKey.rawValue());
    const Bytes::WipeOnExit wipeText(text);
    openssl::PKey key;
    if (auto pkcs1 = unarmoured(text, RsaPrivateKeyArmour); pkcs1 && pkcs1->size() <= INT_MAX) {
        const Bytes::WipeOnExit wipeDer(*pkcs1);
        const unsigned char* cursor = openssl::bytes(*pkcs1);
        key.reset(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &cursor, static_cast<long>(pkcs1->size())));
    } else if (auto pkcs8 = unarmoured(text, PrivateKeyArmour); pkcs8 && pkcs8->size() <= INT_MAX) {
        const Bytes::WipeOnExit wipeDer(*pkcs8);
        const unsigned char* cursor = openssl::bytes(*pkcs8);
        key.reset(d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(pkcs8->size())));
    }
    if (!isRsa(key)) {
        fail(RsaErrorCode::InvalidKey);
    }
    return key;
}

template <typename Encoder> QByteArray derOf(EVP_PKEY* key, Encoder encoder, RsaErrorCode code)
{
    const int length = encoder(key, nullptr);
    if (length <= 0) {
        fail(code);
    }
    QByteArray der(length, Qt::Uninitialized);
    unsigned char* cursor = openssl::bytes(der);
    if (encoder(key, &cursor) != length) {
        OPENSSL_cleanse(der.data(), static_cast<size_t>(der.size()));
        fail(code);
    }
    return der;
}

openssl::PKeyContext contextFor(const openssl::PKey& key, RsaErrorCode code)
{
    openssl::PKeyContext context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!context) {
        fail(code);
    }
    return context;
}

// RSAES-PKCS1-v1_5 with an explicit rejection everywhere, so a wrong key fails alike on every
// OpenSSL version; the caller makes all failures indistinguishable.
bool setPkcs1Padding(EVP_PKEY_CTX* context)
{
    if (EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) != 1) {
        return false;
    }
#ifdef OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION
    unsigned int implicitRejection = 0;
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_uint(OSSL_ASYM_CIPHER_PARAM_IMPLICIT_REJECTION, &implicitRejection),
        OSSL_PARAM_construct_end(),
    };
    if (EVP_PKEY_CTX_set_params(context, params) != 1) {
        return false;
    }
#endif
    return true;
}

QByteArray rsaDecrypt(const openssl::PKey& key, const QByteArray& ciphertext)
{
    openssl::PKeyContext context = contextFor(key, RsaErrorCode::DecryptionFailed);
    // The output buffer is the key's size whatever the input, and every failure below ends alike.
    QByteArray output(EVP_PKEY_get_size(key.get()), '\0');
    size_t written = static_cast<size_t>(output.size());
    const bool ok = ciphertext.size() <= INT_MAX && EVP_PKEY_decrypt_init(context.get()) == 1
        && setPkcs1Padding(context.get())
        && EVP_PKEY_decrypt(context.get(), openssl::bytes(output), &written, openssl::bytes(ciphertext),
               static_cast<size_t>(ciphertext.size()))
            == 1;
    if (!ok) {
        OPENSSL_cleanse(output.data(), static_cast<size_t>(output.size()));
        fail(RsaErrorCode::DecryptionFailed);
    }
    QByteArray plaintext = output.left(static_cast<qsizetype>(written));
    OPENSSL_cleanse(output.data(), static_cast<size_t>(output.size()));
    return plaintext;
}

QByteArray rsaEncrypt(const openssl::PKey& key, const QByteArray& plaintext)
{
    openssl::PKeyContext context = contextFor(key, RsaErrorCode::EncryptionFailed);
    size_t written = 0;
    if (EVP_PKEY_encrypt_init(context.get()) != 1 || !setPkcs1Padding(context.get())
        || EVP_PKEY_encrypt(
               context.get(), nullptr, &written, openssl::bytes(plaintext), static_cast<size_t>(plaintext.size()))
            != 1) {
        fail(RsaErrorCode::EncryptionFailed);
    }
    QByteArray output(static_cast<qsizetype>(written), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(context.get(), openssl::bytes(output), &written, openssl::bytes(plaintext),
            static_cast<size_t>(plaintext.size()))
        != 1) {
        fail(RsaErrorCode::EncryptionFailed);
    }
    output.truncate(static_cast<qsizetype>(written));
    return output;
}

} // namespace

KeyPair generateKeyPair()
{
    openssl::PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(KeyBits)));
    if (!key) {
        fail(RsaErrorCode::KeyGenerationFailed);
    }
    const QByteArray publicDer = derOf(key.get(), i2d_PUBKEY, RsaErrorCode::KeyGenerationFailed);
    // i2d_PrivateKey writes an RSA key in its type-specific form, the PKCS #1 RSAPrivateKey.
    QByteArray privateDer = derOf(key.get(), i2d_PrivateKey, RsaErrorCode::KeyGenerationFailed);
    QString privateText = armoured(RsaPrivateKeyArmour, privateDer);
    OPENSSL_cleanse(privateDer.data(), static_cast<size_t>(privateDer.size()));
    KeyPair pair { PublicKey(armoured(PublicKeyArmour, publicDer)), privateKeyFromString(privateText) };
    privateText.fill(u'\0');
    return pair;
}

PrivateKey privateKeyFromString(const QString& text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        bytes[2 * i] = char(unit & 0xff);
        bytes[2 * i + 1] = char(unit >> 8);
    }
    // Text that is not valid UTF-16 (an unpaired surrogate) has no encoding.
    utf16Text(bytes);
    return PrivateKey(bytes);
}

QByteArray toPKCS1DER(const PublicKey& publicKey)
{
    const openssl::PKey key = publicKeyFromPem(publicKey);
    // i2d_PublicKey writes an RSA key as its PKCS #1 RSAPublicKey.
    return derOf(key.get(), i2d_PublicKey, RsaErrorCode::InvalidKey);
}

QByteArray sign(const PrivateKey& privateKey, const QByteArray& challenge)
{
    const openssl::PKey key = privateKeyFromPem(privateKey);
    openssl::DigestContext context(EVP_MD_CTX_new());
    size_t length = 0;
    if (!context || EVP_DigestSignInit_ex(context.get(), nullptr, "SHA512", nullptr, nullptr, key.get(), nullptr) != 1
        || EVP_DigestSign(
               context.get(), nullptr, &length, openssl::bytes(challenge), static_cast<size_t>(challenge.size()))
            != 1) {
        fail(RsaErrorCode::SigningFailed);
    }
    QByteArray signature(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), openssl::bytes(signature), &length, openssl::bytes(challenge),
            static_cast<size_t>(challenge.size()))
        != 1) {
        fail(RsaErrorCode::SigningFailed);
    }
    signature.truncate(static_cast<qsizetype>(length));
    return signature;
}

bool verify(const QByteArray& pkcs1Der, const QByteArray& message, const QByteArray& signature)
{
    if (pkcs1Der.size() > INT_MAX) {
        throw CryptoStatusError(CryptoStatus::invalidKey);
    }
    const unsigned char* cursor = openssl::bytes(pkcs1Der);
    openssl::PKey key(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, static_cast<long>(pkcs1Der.size())));
    if (!isRsa(key) || cursor != openssl::bytes(pkcs1Der) + pkcs1Der.size()) {
        throw CryptoStatusError(CryptoStatus::invalidKey);
    }
    openssl::DigestContext context(EVP_MD_CTX_new());
    if (!context) {
        throw CryptoStatusError(CryptoStatus::memoryFailure);
    }
    if (EVP_DigestVerifyInit_ex(context.get(), nullptr, "SHA512", nullptr, nullptr, key.get(), nullptr) != 1) {
        throw CryptoStatusError(CryptoStatus::paramError);
    }
    // 1: valid; 0: the signature does not match; below 0: a malformed signature, which matches nothing.
    const int result = EVP_DigestVerify(context.get(), openssl::bytes(signature), static_cast<size_t>(signature.size()),
        openssl::bytes(message), static_cast<size_t>(message.size()));
    return result == 1;
}

namespace detail {

QByteArray encryptLogged(const PublicKey& publicKey, const QByteArray& plaintext, const QString& valueTypeName)
{
    try {
        return rsaEncrypt(publicKeyFromPem(publicKey), plaintext);
    } catch (const RsaError& error) {
        QMLogger::generic().error(u"PEM.PublicKey: Failed to encrypt %s: %@", { valueTypeName, LogArgument(error) });
        throw;
    }
}

QByteArray decryptLogged(const PrivateKey& privateKey, const QByteArray& ciphertext, const QString& valueTypeName)
{
    try {
        return rsaDecrypt(privateKeyFromPem(privateKey), ciphertext);
    } catch (const RsaError& error) {
        QMLogger::generic().error(u"PEM.PrivateKey: Failed to decrypt %s: %@", { valueTypeName, LogArgument(error) });
        throw;
    }
}

} // namespace detail

} // namespace quillmar::PEM
