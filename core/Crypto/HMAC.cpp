#include "core/Crypto/HMAC.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "core/Crypto/Bytes.h"
#include "core/Crypto/CryptoError.h"
#include "core/Crypto/MD5.h"
#include "core/Crypto/SHA1.h"

namespace quillmar {

namespace {

// OpenSSL's HMAC implementation, fetched once; the fetched object is shared safely between threads.
EVP_MAC* hmacImplementation()
{
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!mac) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("EVP_MAC_fetch(HMAC)"));
    }
    return mac;
}

QByteArray evpHmac(const char* digestName, QByteArrayView key, QByteArrayView message, int tagLength)
{
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context(
        EVP_MAC_CTX_new(hmacImplementation()), &EVP_MAC_CTX_free);
    if (!context) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("EVP_MAC_CTX_new"));
    }
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(digestName), 0),
        OSSL_PARAM_construct_end(),
    };
    static const unsigned char noKey = 0;
    const auto* keyBytes = key.isEmpty() ? &noKey : reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_MAC_init(context.get(), keyBytes, size_t(key.size()), params) != 1) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("HMAC"));
    }
    if (!message.isEmpty()
        && EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(message.data()), size_t(message.size()))
            != 1) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("HMAC"));
    }
    QByteArray tag(tagLength, Qt::Uninitialized);
    size_t written = 0;
    if (EVP_MAC_final(context.get(), reinterpret_cast<unsigned char*>(tag.data()), &written, size_t(tag.size())) != 1) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("HMAC"));
    }
    tag.truncate(qsizetype(written));
    return tag;
}

QByteArray xorEachByte(const QByteArray& key, char pad)
{
    QByteArray result = key;
    for (char& c : result) {
        c = char(c ^ pad);
    }
    return result;
}

} // namespace

int HMAC::Variant::blockSize() const
{
    switch (m_kind) {
    case Kind::Md5:
        return MD5::blockSize;
    case Kind::Sha1:
        return SHA1::blockSize;
    case Kind::Sha2:
        return SHA2::blockSize(m_sha2);
    case Kind::Sha3:
        return SHA3::blockSize(m_sha3);
    }
    Q_UNREACHABLE();
    return 0;
}

int HMAC::Variant::digestLength() const
{
    switch (m_kind) {
    case Kind::Md5:
        return MD5::digestLength;
    case Kind::Sha1:
        return SHA1::digestLength;
    case Kind::Sha2:
        return SHA2::digestLength(m_sha2);
    case Kind::Sha3:
        return SHA3::digestLength(m_sha3);
    }
    Q_UNREACHABLE();
    return 0;
}

std::unique_ptr<Updatable> HMAC::Variant::makeDigest() const
{
    switch (m_kind) {
    case Kind::Md5:
        return std::make_unique<MD5>();
    case Kind::Sha1:
        return std::make_unique<SHA1>();
    case Kind::Sha2:
        return std::make_unique<SHA2>(m_sha2);
    case Kind::Sha3:
        return std::make_unique<SHA3>(m_sha3);
    }
    Q_UNREACHABLE();
    return nullptr;
}

const EVP_MD* HMAC::Variant::evpMd() const
{
    switch (m_kind) {
    case Kind::Md5:
        return EVP_md5();
    case Kind::Sha1:
        return EVP_sha1();
    case Kind::Sha2:
        return SHA2::evpMd(m_sha2);
    case Kind::Sha3:
        return SHA3::evpMd(m_sha3);
    }
    Q_UNREACHABLE();
    return nullptr;
}

const char* HMAC::Variant::evpName() const
{
    switch (m_kind) {
    case Kind::Md5:
        return "MD5";
    case Kind::Sha1:
        return "SHA1";
    case Kind::Sha2:
        return SHA2::evpName(m_sha2);
    case Kind::Sha3:
        return SHA3::evpName(m_sha3);
    }
    Q_UNREACHABLE();
    return nullptr;
}

HMAC::HMAC(QByteArrayView key, Variant variant)
    : m_key(key.toByteArray())
    , m_variant(variant)
{
    const int blockSize = variant.blockSize();
    if (m_key.size() > blockSize) {
        m_key = variant.makeDigest()->calculate(m_key);
    }
    m_key.append(blockSize - m_key.size(), '\0');
}

HMAC::~HMAC()
{
    OPENSSL_cleanse(m_key.data(), size_t(m_key.size()));
}

QByteArray HMAC::authenticate(QByteArrayView message)
{
    // The block-long key gives the same tag as the original key, so OpenSSL gets it as it is.
    if (const char* name = m_variant.evpName()) {
        return evpHmac(name, m_key, message, m_variant.digestLength());
    }
    const auto inner = m_variant.makeDigest();
    inner->update(xorEachByte(m_key, 0x36));
    const QByteArray innerDigest = inner->finish(message);
    const auto outer = m_variant.makeDigest();
    outer->update(xorEachByte(m_key, 0x5C));
    return outer->finish(innerDigest);
}

} // namespace quillmar
