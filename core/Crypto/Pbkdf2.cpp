#include "core/Crypto/Pbkdf2.h"

#include <cstdint>

#include <limits>

#include <openssl/evp.h>

#include "core/Crypto/Bytes.h"
#include "core/Crypto/CryptoError.h"

namespace quillmar::PKCS5 {

namespace {

QByteArray evpPbkdf2(const EVP_MD* md, QByteArrayView password, QByteArrayView salt, int iterations, int keyLength)
{
    static const char noPassword = 0;
    QByteArray key(keyLength, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.isEmpty() ? &noPassword : password.data(), int(password.size()),
            reinterpret_cast<const unsigned char*>(salt.data()), int(salt.size()), iterations, md, keyLength,
            reinterpret_cast<unsigned char*>(key.data()))
        != 1) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("PBKDF2"));
    }
    return key;
}

} // namespace

PBKDF2Error::PBKDF2Error(Code code)
    : CodedError(code, enumText(code))
{
}

PBKDF2::PBKDF2(QByteArrayView password, QByteArrayView salt, int iterations, std::optional<qint64> keyLength,
    HMAC::Variant variant)
    : m_password(password.toByteArray())
    , m_salt(salt.toByteArray())
    , m_iterations(iterations)
    , m_variant(variant)
{
    if (iterations < 1 || salt.isEmpty() || keyLength.value_or(0) < 0) {
        throw PBKDF2Error(PBKDF2ErrorCode::invalidInput);
    }
    const qint64 tagLength = variant.digestLength();
    m_dkLen = keyLength.value_or(tagLength);
    if (m_dkLen > qint64(0xFFFFFFFF) * tagLength) {
        throw PBKDF2Error(PBKDF2ErrorCode::derivedKeyTooLong);
    }
    m_numBlocks = strideCount<qint64>(0, m_dkLen, tagLength);
}

QByteArray PBKDF2::calculate() const
{
    if (m_dkLen == 0) {
        return {};
    }
    const EVP_MD* md = m_variant.evpMd();
    if (md && m_dkLen <= std::numeric_limits<int>::max() && m_password.size() <= std::numeric_limits<int>::max()
        && m_salt.size() <= std::numeric_limits<int>::max()) {
        return evpPbkdf2(md, m_password, m_salt, m_iterations, int(m_dkLen));
    }
    return calculateByHmac();
}

// RFC 8018 5.2 over our own HMAC, for the digests OpenSSL 3.0 lacks.
QByteArray PBKDF2::calculateByHmac() const
{
    HMAC prf(m_password, m_variant);
    QByteArray derived;
    derived.reserve(m_numBlocks * m_variant.digestLength());
    for (qint64 i = 1; i <= m_numBlocks; ++i) {
        QByteArray u = prf.authenticate(QByteArray(m_salt + arrayOfBytes(std::uint32_t(i), 4)));
        QByteArray block = u;
        for (int iteration = 1; iteration < m_iterations; ++iteration) {
            u = prf.authenticate(u);
            block = Bytes::xorBytes(block, u);
        }
        derived += block;
    }
    derived.truncate(m_dkLen);
    return derived;
}

QByteArray keyAgreementProtocolOnlyPbkdf2Md5(QByteArrayView sharedSecret, QByteArrayView salt)
{
    return PBKDF2(sharedSecret, salt, 100, 16, HMAC::Variant::md5()).calculate();
}

} // namespace quillmar::PKCS5
