#include "core/Crypto/Digest.h"

#include <openssl/evp.h>

#include "core/Crypto/CryptoError.h"
#include "core/Crypto/DigestKeccak.h"
#include "core/Crypto/MD5.h"
#include "core/Crypto/SHA1.h"

namespace quillmar {

MD5::MD5()
    : EvpDigest(EVP_md5())
{
}

SHA1::SHA1()
    : EvpDigest(EVP_sha1())
{
}

SHA2::SHA2(Variant variant)
    : EvpDigest(evpMd(variant))
    , m_variant(variant)
{
}

const EVP_MD* SHA2::evpMd(Variant variant)
{
    switch (variant) {
    case Variant::sha224:
        return EVP_sha224();
    case Variant::sha256:
        return EVP_sha256();
    case Variant::sha384:
        return EVP_sha384();
    case Variant::sha512:
        return EVP_sha512();
    }
    Q_UNREACHABLE();
    return nullptr;
}

const char* SHA2::evpName(Variant variant)
{
    switch (variant) {
    case Variant::sha224:
        return "SHA2-224";
    case Variant::sha256:
        return "SHA2-256";
    case Variant::sha384:
        return "SHA2-384";
    case Variant::sha512:
        return "SHA2-512";
    }
    Q_UNREACHABLE();
    return nullptr;
}

int SHA3::blockSize(Variant variant)
{
    switch (variant) {
    case Variant::sha224:
    case Variant::keccak224:
        return 144;
    case Variant::sha256:
    case Variant::keccak256:
        return 136;
    case Variant::sha384:
    case Variant::keccak384:
        return 104;
    case Variant::sha512:
    case Variant::keccak512:
        return 72;
    }
    Q_UNREACHABLE();
    return 0;
}

std::uint8_t SHA3::markByte(Variant variant)
{
    return variant >= Variant::keccak224 ? 0x01 : 0x06;
}

const EVP_MD* SHA3::evpMd(Variant variant)
{
    switch (variant) {
    case Variant::sha224:
        return EVP_sha3_224();
    case Variant::sha256:
        return EVP_sha3_256();
    case Variant::sha384:
        return EVP_sha3_384();
    case Variant::sha512:
        return EVP_sha3_512();
    default:
        return nullptr;
    }
}

const char* SHA3::evpName(Variant variant)
{
    switch (variant) {
    case Variant::sha224:
        return "SHA3-224";
    case Variant::sha256:
        return "SHA3-256";
    case Variant::sha384:
        return "SHA3-384";
    case Variant::sha512:
        return "SHA3-512";
    default:
        return nullptr;
    }
}

SHA3::SHA3(Variant variant)
    : m_variant(variant)
{
    if (const EVP_MD* md = evpMd(variant)) {
        m_engine = std::make_unique<EvpDigest>(md);
    } else {
        m_engine = std::make_unique<KeccakSponge>(blockSize(variant), markByte(variant));
    }
}

SHA3::~SHA3() = default;

QByteArray SHA3::update(QByteArrayView bytes, bool isLast)
{
    return m_engine->update(bytes, isLast);
}

QByteArray Digest::md5(QByteArrayView message)
{
    return MD5().calculate(message);
}

QByteArray Digest::sha1(QByteArrayView message)
{
    return SHA1().calculate(message);
}

QByteArray Digest::sha224(QByteArrayView message)
{
    return sha2(message, SHA2::Variant::sha224);
}

QByteArray Digest::sha256(QByteArrayView message)
{
    return sha2(message, SHA2::Variant::sha256);
}

QByteArray Digest::sha384(QByteArrayView message)
{
    return sha2(message, SHA2::Variant::sha384);
}

QByteArray Digest::sha512(QByteArrayView message)
{
    return sha2(message, SHA2::Variant::sha512);
}

QByteArray Digest::sha2(QByteArrayView message, SHA2::Variant variant)
{
    return SHA2(variant).calculate(message);
}

QByteArray Digest::sha3(QByteArrayView message, SHA3::Variant variant)
{
    return SHA3(variant).calculate(message);
}

} // namespace quillmar
