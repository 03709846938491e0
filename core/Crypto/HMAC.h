#pragma once

#include <memory>

#include <QByteArray>
#include <QByteArrayView>

#include "core/Crypto/Authenticator.h"
#include "core/Crypto/SHA2.h"
#include "core/Crypto/SHA3.h"

using EVP_MD = struct evp_md_st;

namespace quillmar {

// HMAC (RFC 2104) over MD5, SHA-1, SHA-2 or SHA-3/Keccak. Never fails. Used by one thread at a time.
class HMAC : public Authenticator {
public:
    enum class Error { authenticateError, invalidInput };

    // The digest under the MAC. `sha256()`, `sha384()` and `sha512()` are `sha2()` with that variant.
    class Variant {
    public:
        enum class Kind { Md5, Sha1, Sha2, Sha3 };

        // MD5 is weak; it exists for the device key agreement, whose peers fix it, and for the
        // standard test vectors. Do not choose it for anything new.
        static Variant md5() { return Variant(Kind::Md5); }
        static Variant sha1() { return Variant(Kind::Sha1); }
        static Variant sha256() { return sha2(SHA2::Variant::sha256); }
        static Variant sha384() { return sha2(SHA2::Variant::sha384); }
        static Variant sha512() { return sha2(SHA2::Variant::sha512); }
        static Variant sha2(SHA2::Variant variant) { return Variant(Kind::Sha2, variant); }
        static Variant sha3(SHA3::Variant variant) { return Variant(Kind::Sha3, SHA2::Variant::sha256, variant); }

        Kind kind() const { return m_kind; }
        SHA2::Variant sha2Variant() const { return m_sha2; }
        SHA3::Variant sha3Variant() const { return m_sha3; }

        int blockSize() const;
        int digestLength() const;
        std::unique_ptr<Updatable> makeDigest() const;
        // OpenSSL's digest and its name, or null where OpenSSL 3.0 has none (Keccak).
        const EVP_MD* evpMd() const;
        const char* evpName() const;

        friend bool operator==(const Variant& a, const Variant& b)
        {
            return a.m_kind == b.m_kind && (a.m_kind != Kind::Sha2 || a.m_sha2 == b.m_sha2)
                && (a.m_kind != Kind::Sha3 || a.m_sha3 == b.m_sha3);
        }

    private:
        explicit Variant(
            Kind kind, SHA2::Variant sha2 = SHA2::Variant::sha256, SHA3::Variant sha3 = SHA3::Variant::sha256)
            : m_kind(kind)
            , m_sha2(sha2)
            , m_sha3(sha3)
        {
        }

        Kind m_kind;
        SHA2::Variant m_sha2;
        SHA3::Variant m_sha3;
    };

    // `key` of any length: a longer key than one block is digested first, then any key is
    // extended with zero bytes to exactly one block.
    HMAC(QByteArrayView key, Variant variant);
    ~HMAC() override;

    const QByteArray& key() const { return m_key; }
    const Variant& variant() const { return m_variant; }

    // The tag, `variant().digestLength()` bytes.
    QByteArray authenticate(QByteArrayView message) override;

private:
    QByteArray m_key;
    Variant m_variant;
};

} // namespace quillmar
