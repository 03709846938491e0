#include "tests/support/BrowserClient/BrowserCrypto.h"

#include <stdexcept>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace quillmar::test {

namespace {

[[noreturn]] void browserCryptoFailure(const char* what)
{
    throw std::runtime_error(std::string("browser crypto: ") + what);
}

struct BrowserCipherContext {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    ~BrowserCipherContext() { EVP_CIPHER_CTX_free(context); }
};

} // namespace

struct BrowserCrypto::Key {
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free(pkey); }
};

BrowserCrypto::BrowserCrypto()
    : m_key(std::make_unique<Key>())
{
    m_key->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (!m_key->pkey) {
        browserCryptoFailure("key generation");
    }
}

BrowserCrypto::~BrowserCrypto() = default;

QByteArray BrowserCrypto::publicKey() const
{
    unsigned char point[65];
    size_t length = 0;
    if (EVP_PKEY_get_octet_string_param(m_key->pkey, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point, sizeof point, &length)
        != 1) {
        browserCryptoFailure("public key");
    }
    return QByteArray(reinterpret_cast<const char*>(point), qsizetype(length));
}

QByteArray BrowserCrypto::sharedSecret(const QByteArray& peerPublicKey) const
{
    EVP_PKEY* peer = EVP_PKEY_new();
    EVP_PKEY_CTX* context = nullptr;
    QByteArray secret;
    const auto cleanUp = [&] {
        EVP_PKEY_CTX_free(context);
        EVP_PKEY_free(peer);
    };
    if (EVP_PKEY_copy_parameters(peer, m_key->pkey) != 1
        || EVP_PKEY_set1_encoded_public_key(
               peer, reinterpret_cast<const unsigned char*>(peerPublicKey.constData()), size_t(peerPublicKey.size()))
            != 1) {
        cleanUp();
        browserCryptoFailure("peer public key");
    }
    context = EVP_PKEY_CTX_new(m_key->pkey, nullptr);
    size_t length = 0;
    if (!context || EVP_PKEY_derive_init(context) != 1 || EVP_PKEY_derive_set_peer(context, peer) != 1
        || EVP_PKEY_derive(context, nullptr, &length) != 1) {
        cleanUp();
        browserCryptoFailure("derive");
    }
    secret.resize(qsizetype(length));
    if (EVP_PKEY_derive(context, reinterpret_cast<unsigned char*>(secret.data()), &length) != 1) {
        cleanUp();
        browserCryptoFailure("derive");
    }
    cleanUp();
    return secret;
}

QByteArray BrowserCrypto::randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) {
        browserCryptoFailure("random");
    }
    return bytes;
}

QByteArray BrowserCrypto::seal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext)
{
    BrowserCipherContext cipher;
    int length = 0;
    QByteArray out(plaintext.size() + 16, Qt::Uninitialized);
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    if (key.size() != 32 || EVP_EncryptInit_ex(cipher.context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) != 1
        || EVP_EncryptInit_ex(cipher.context, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
               reinterpret_cast<const unsigned char*>(nonce.constData()))
            != 1
        || EVP_EncryptUpdate(cipher.context, bytes, &length,
               reinterpret_cast<const unsigned char*>(plaintext.constData()), int(plaintext.size()))
            != 1) {
        browserCryptoFailure("seal");
    }
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(cipher.context, bytes + length, &finalLength) != 1
        || EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_GET_TAG, 16, bytes + length + finalLength) != 1) {
        browserCryptoFailure("seal");
    }
    out.resize(length + finalLength + 16);
    return out;
}

QByteArray BrowserCrypto::open(
    const QByteArray& key, const QByteArray& nonce, const QByteArray& sealed, const QByteArray& additionalData)
{
    if (sealed.size() < 16 || key.size() != 32) {
        browserCryptoFailure("open");
    }
    BrowserCipherContext cipher;
    const QByteArray ciphertext = sealed.left(sealed.size() - 16);
    QByteArray tag = sealed.right(16);
    QByteArray out(ciphertext.size() + 16, Qt::Uninitialized);
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    int length = 0;
    int ignored = 0;
    if (EVP_DecryptInit_ex(cipher.context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) != 1
        || EVP_DecryptInit_ex(cipher.context, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
               reinterpret_cast<const unsigned char*>(nonce.constData()))
            != 1
        || (!additionalData.isEmpty()
            && EVP_DecryptUpdate(cipher.context, nullptr, &ignored,
                   reinterpret_cast<const unsigned char*>(additionalData.constData()), int(additionalData.size()))
                != 1)
        || EVP_DecryptUpdate(cipher.context, bytes, &length,
               reinterpret_cast<const unsigned char*>(ciphertext.constData()), int(ciphertext.size()))
            != 1
        || EVP_CIPHER_CTX_ctrl(cipher.context, EVP_CTRL_GCM_SET_TAG, 16, tag.data()) != 1) {
        browserCryptoFailure("open");
    }
    int finalLength = 0;
    if (EVP_DecryptFinal_ex(cipher.context, bytes + length, &finalLength) != 1) {
        browserCryptoFailure("open: tag mismatch");
    }
    out.resize(length + finalLength);
    return out;
}

} // namespace quillmar::test
