#include "core/Crypto/DigestEvp.h"

#include <openssl/evp.h>

#include "core/Crypto/CryptoError.h"

namespace quillmar {

EvpDigest::EvpDigest(const EVP_MD* md)
    : m_md(md)
    , m_context(EVP_MD_CTX_new())
{
    if (!m_context) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("EVP_MD_CTX_new"));
    }
    start();
}

void EvpDigest::ContextDeleter::operator()(EVP_MD_CTX* context) const
{
    EVP_MD_CTX_free(context);
}

void EvpDigest::start()
{
    if (EVP_DigestInit_ex(m_context.get(), m_md, nullptr) != 1) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("EVP_DigestInit_ex"));
    }
}

QByteArray EvpDigest::update(QByteArrayView bytes, bool isLast)
{
    if (!bytes.isEmpty() && EVP_DigestUpdate(m_context.get(), bytes.data(), size_t(bytes.size())) != 1) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("EVP_DigestUpdate"));
    }
    if (!isLast) {
        return {};
    }
    QByteArray digest(EVP_MD_get_size(m_md), Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) != 1) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("EVP_DigestFinal_ex"));
    }
    digest.truncate(length);
    start();
    return digest;
}

} // namespace quillmar
