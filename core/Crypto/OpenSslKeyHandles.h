#pragma once

// Owning handles for the OpenSSL objects of the key code. Internal to core/Crypto; not installed.

#include <memory>

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace quillmar::openssl {

struct Free {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(BIGNUM* p) const { BN_clear_free(p); }
    void operator()(BN_CTX* p) const { BN_CTX_free(p); }
    void operator()(EC_POINT* p) const { EC_POINT_free(p); }
    void operator()(EC_GROUP* p) const { EC_GROUP_free(p); }
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, Free>;
using PKey = std::unique_ptr<EVP_PKEY, Free>;
using PKeyContext = std::unique_ptr<EVP_PKEY_CTX, Free>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Free>;
using BigNum = std::unique_ptr<BIGNUM, Free>;
using BigNumContext = std::unique_ptr<BN_CTX, Free>;
using Point = std::unique_ptr<EC_POINT, Free>;
using Group = std::unique_ptr<EC_GROUP, Free>;

// OpenSSL's error queue is per thread; a failed call leaves entries behind that would otherwise be
// reported by an unrelated later call on the same thread.
inline void discardErrors()
{
    ERR_clear_error();
}

inline const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

inline unsigned char* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

} // namespace quillmar::openssl
