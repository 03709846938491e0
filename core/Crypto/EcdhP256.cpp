#include "core/Crypto/EcdhP256.h"

#include <openssl/core_names.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

#include "core/Crypto/CryptoError.h"
#include "core/Crypto/OpenSslKeyHandles.h"

namespace quillmar {

namespace {

constexpr const char* CurveName = "prime256v1";

struct ParamBuilderFree {
    void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); }
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};

// An EC key object of the curve from a public point (SEC 1 octets) and, optionally, the private
// scalar. Importing a point checks that it lies on the curve.
openssl::PKey importKey(const QByteArray& publicPoint, const BIGNUM* privateScalar)
{
    std::unique_ptr<OSSL_PARAM_BLD, ParamBuilderFree> builder(OSSL_PARAM_BLD_new());
    if (!builder || OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, CurveName, 0) != 1
        || OSSL_PARAM_BLD_push_octet_string(
               builder.get(), OSSL_PKEY_PARAM_PUB_KEY, publicPoint.constData(), static_cast<size_t>(publicPoint.size()))
            != 1
        || (privateScalar && OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, privateScalar) != 1)) {
        return nullptr;
    }
    std::unique_ptr<OSSL_PARAM, ParamBuilderFree> params(OSSL_PARAM_BLD_to_param(builder.get()));
    openssl::PKeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1
        || EVP_PKEY_fromdata(context.get(), &key, privateScalar ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get())
            != 1) {
        return nullptr;
    }
    return openssl::PKey(key);
}

QByteArray scalarBytes(const BIGNUM* scalar)
{
    QByteArray bytes(EcdhP256::PrivateKeyLength, '\0');
    if (BN_bn2binpad(scalar, openssl::bytes(bytes), static_cast<int>(bytes.size())) != bytes.size()) {
        return {};
    }
    return bytes;
}

} // namespace

EcdhP256::EcdhP256(evp_pkey_st* key, QByteArray privateKey, QByteArray publicKey)
    : m_key(key)
    , m_privateKey(std::move(privateKey))
    , m_publicKey(std::move(publicKey))
{
}

EcdhP256::~EcdhP256()
{
    EVP_PKEY_free(m_key);
    OPENSSL_cleanse(m_privateKey.data(), static_cast<size_t>(m_privateKey.size()));
}

std::shared_ptr<const EcdhP256> EcdhP256::fromPrivateKey(const QByteArray& privateKey)
{
    if (privateKey.size() != PrivateKeyLength) {
        return nullptr;
    }
    openssl::Group group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    openssl::BigNumContext bnContext(BN_CTX_new());
    openssl::BigNum scalar(BN_bin2bn(openssl::bytes(privateKey), static_cast<int>(privateKey.size()), nullptr));
    if (!group || !bnContext || !scalar) {
        openssl::discardErrors();
        return nullptr;
    }
    // The scalar must lie in [1, n-1].
    if (BN_is_zero(scalar.get()) || BN_cmp(scalar.get(), EC_GROUP_get0_order(group.get())) >= 0) {
        return nullptr;
    }
    openssl::Point point(EC_POINT_new(group.get()));
    QByteArray publicKey(UncompressedPublicKeyLength, '\0');
    if (!point || EC_POINT_mul(group.get(), point.get(), scalar.get(), nullptr, nullptr, bnContext.get()) != 1
        || EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, openssl::bytes(publicKey),
               static_cast<size_t>(publicKey.size()), bnContext.get())
            != static_cast<size_t>(publicKey.size())) {
        openssl::discardErrors();
        return nullptr;
    }
    openssl::PKey key = importKey(publicKey, scalar.get());
    if (!key) {
        openssl::discardErrors();
        return nullptr;
    }
    return std::shared_ptr<const EcdhP256>(new EcdhP256(key.release(), privateKey, publicKey));
}

std::shared_ptr<const EcdhP256> EcdhP256::generate(bool compactRepresentable)
{
    openssl::PKey generated(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    BIGNUM* rawScalar = nullptr;
    if (!generated || EVP_PKEY_get_bn_param(generated.get(), OSSL_PKEY_PARAM_PRIV_KEY, &rawScalar) != 1) {
        openssl::discardErrors();
        return nullptr;
    }
    openssl::BigNum scalar(rawScalar);
    if (compactRepresentable) {
        // d and n - d have the public points (X, Y) and (X, p - Y); keep the one with the smaller Y.
        openssl::Group group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
        openssl::BigNum p(BN_new());
        openssl::BigNum y(BN_new());
        openssl::BigNum otherY(BN_new());
        openssl::BigNumContext bnContext(BN_CTX_new());
        openssl::Point point(group ? EC_POINT_new(group.get()) : nullptr);
        if (!group || !p || !y || !otherY || !bnContext || !point
            || EC_GROUP_get_curve(group.get(), p.get(), nullptr, nullptr, bnContext.get()) != 1
            || EC_POINT_mul(group.get(), point.get(), scalar.get(), nullptr, nullptr, bnContext.get()) != 1
            || EC_POINT_get_affine_coordinates(group.get(), point.get(), nullptr, y.get(), bnContext.get()) != 1
            || BN_sub(otherY.get(), p.get(), y.get()) != 1) {
            openssl::discardErrors();
            return nullptr;
        }
        if (BN_cmp(y.get(), otherY.get()) > 0
            && BN_sub(scalar.get(), EC_GROUP_get0_order(group.get()), scalar.get()) != 1) {
            openssl::discardErrors();
            return nullptr;
        }
    }
    return fromPrivateKey(scalarBytes(scalar.get()));
}

QByteArray EcdhP256::sharedSecret(const QByteArray& peerPublicKey) const
{
    QByteArray point;
    switch (peerPublicKey.size()) {
    case RawPublicKeyLength:
        point = char(0x04) + peerPublicKey;
        break;
    case UncompressedPublicKeyLength:
        if (peerPublicKey.front() != char(0x04)) {
            throw CryptoError(
                CryptoErrorCode::InvalidParameter, QStringLiteral("The public key is not an uncompressed point."));
        }
        point = peerPublicKey;
        break;
    case CompressedPublicKeyLength:
        if (peerPublicKey.front() != char(0x02) && peerPublicKey.front() != char(0x03)) {
            throw CryptoError(
                CryptoErrorCode::InvalidParameter, QStringLiteral("The public key is not a compressed point."));
        }
        point = peerPublicKey;
        break;
    default:
        throw CryptoError(
            CryptoErrorCode::IncorrectParameterSize, QStringLiteral("The public key has an invalid size."));
    }
    const openssl::PKey peer = importKey(point, nullptr);
    if (!peer) {
        openssl::discardErrors();
        throw CryptoError(CryptoErrorCode::InvalidParameter, QStringLiteral("The public key is not a point on P-256."));
    }
    openssl::PKeyContext context(EVP_PKEY_CTX_new_from_pkey(nullptr, m_key, nullptr));
    QByteArray secret(SharedSecretLength, '\0');
    size_t length = static_cast<size_t>(secret.size());
    if (!context || EVP_PKEY_derive_init(context.get()) != 1
        || EVP_PKEY_derive_set_peer_ex(context.get(), peer.get(), 1) != 1
        || EVP_PKEY_derive(context.get(), openssl::bytes(secret), &length) != 1 || length != SharedSecretLength) {
        OPENSSL_cleanse(secret.data(), static_cast<size_t>(secret.size()));
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("P-256 key agreement"));
    }
    return secret;
}

} // namespace quillmar
