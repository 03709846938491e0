#include "core/Passkeys/PasskeyCredentialKeyPair.h"

#include <climits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QDateTime>

#include "base/QMLogger.h"
#include "core/Crypto/Bytes.h"
#include "core/Crypto/CryptoError.h"
#include "core/Crypto/OpenSslKeyHandles.h"
#include "core/Crypto/RsaError.h"
#include "core/Crypto/SecureRandom.h"
#include "core/Passkeys/AuthenticatorData.h"

namespace quillmar {

namespace passkeykeypair {

constexpr int RsaBits = 2048;
constexpr unsigned long RsaExponent = 65537;
constexpr qsizetype Ed25519KeyLength = 32;

struct CodecFree {
    void operator()(OSSL_ENCODER_CTX* p) const { OSSL_ENCODER_CTX_free(p); }
    void operator()(OSSL_DECODER_CTX* p) const { OSSL_DECODER_CTX_free(p); }
};

[[noreturn]] void failRsa(RsaErrorCode code)
{
    openssl::discardErrors();
    throw RsaError(code);
}

// The DER of `key` in `structure` ("PrivateKeyInfo" for PKCS #8, "type-specific" for PKCS #1), or
// nothing when OpenSSL cannot write it.
std::optional<QByteArray> privateKeyDer(EVP_PKEY* key, const char* structure)
{
    const std::unique_ptr<OSSL_ENCODER_CTX, CodecFree> context(
        OSSL_ENCODER_CTX_new_for_pkey(key, EVP_PKEY_KEYPAIR, "DER", structure, nullptr));
    unsigned char* data = nullptr;
    size_t length = 0;
    if (!context || OSSL_ENCODER_CTX_get_num_encoders(context.get()) == 0
        || OSSL_ENCODER_to_data(context.get(), &data, &length) != 1 || length > size_t(INT_MAX)) {
        OPENSSL_clear_free(data, length);
        return std::nullopt;
    }
    QByteArray der(reinterpret_cast<const char*>(data), qsizetype(length));
    OPENSSL_clear_free(data, length);
    return der;
}

// Decoder contexts for reuse. Making one looks up every decoder the providers offer, which costs
// several times the decoding itself, while one context decodes any number of keys in turn. A context
// writes the key it decodes into its own slot, emptied around every use, and serves one thread at a
// time. A context that failed is dropped rather than trusted again. The pool is never freed: the
// library may already be shut down when static objects are destroyed.
class DecoderPool {
public:
    struct Decoder {
        QByteArray keyType;
        QByteArray structure;
        EVP_PKEY* output = nullptr;
        std::unique_ptr<OSSL_DECODER_CTX, CodecFree> context;
    };

    static DecoderPool& instance()
    {
        static auto* pool = new DecoderPool;
        return *pool;
    }

    // An idle decoder of `keyType` in `structure` (nullptr: any), or a new one; nothing when OpenSSL
    // cannot make one.
    std::unique_ptr<Decoder> take(const char* keyType, const char* structure)
    {
        {
            const QByteArrayView wantedStructure(structure);
            const std::lock_guard lock(m_mutex);
            for (auto idle = m_idle.begin(); idle != m_idle.end(); ++idle) {
                if ((*idle)->keyType == keyType && (*idle)->structure == wantedStructure) {
                    std::unique_ptr<Decoder> found = std::move(*idle);
                    m_idle.erase(idle);
                    return found;
                }
            }
        }
        auto made = std::make_unique<Decoder>();
        made->keyType = keyType;
        made->structure = QByteArray(structure);
        made->context.reset(OSSL_DECODER_CTX_new_for_pkey(
            &made->output, "DER", structure, keyType, EVP_PKEY_PRIVATE_KEY, nullptr, nullptr));
        return made->context ? std::move(made) : nullptr;
    }

    void giveBack(std::unique_ptr<Decoder> decoder)
    {
        const std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(decoder));
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Decoder>> m_idle;
};

// The private key of type `keyType` in `der`, which must hold nothing else; `structure` narrows the
// accepted forms (nullptr: any DER private-key form of that type). Nothing when it does not parse.
openssl::PKey decodedPrivateKey(const QByteArray& der, const char* keyType, const char* structure)
{
    std::unique_ptr<DecoderPool::Decoder> decoder
        = der.isEmpty() ? nullptr : DecoderPool::instance().take(keyType, structure);
    if (!decoder) {
        openssl::discardErrors();
        return {};
    }
    const unsigned char* data = openssl::bytes(der);
    size_t remaining = size_t(der.size());
    decoder->output = nullptr;
    const bool decoded = OSSL_DECODER_from_data(decoder->context.get(), &data, &remaining) == 1;
    openssl::PKey result(std::exchange(decoder->output, nullptr));
    if (!decoded || remaining != 0 || !result || EVP_PKEY_is_a(result.get(), keyType) != 1) {
        openssl::discardErrors();
        return {};
    }
    DecoderPool::instance().giveBack(std::move(decoder));
    return result;
}

openssl::PKey es256Key(const QByteArray& privateKey)
{
    // PKCS #8 as written here, or SEC1 as other P-256 libraries write it.
    openssl::PKey key = decodedPrivateKey(privateKey, "EC", nullptr);
    if (!key) {
        throw CryptoError(CryptoErrorCode::InvalidParameter, QStringLiteral("The ES256 private key does not parse."));
    }
    char group[64] = {};
    size_t length = 0;
    if (EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &length) != 1
        || qstrcmp(group, SN_X9_62_prime256v1) != 0) {
        openssl::discardErrors();
        throw CryptoError(CryptoErrorCode::InvalidParameter, QStringLiteral("The ES256 private key is not on P-256."));
    }
    return key;
}

openssl::PKey ed25519Key(const QByteArray& privateKey)
{
    if (privateKey.size() != Ed25519KeyLength) {
        throw CryptoError(
            CryptoErrorCode::IncorrectKeySize, QStringLiteral("The Ed25519 private key has an invalid size."));
    }
    openssl::PKey key(EVP_PKEY_new_raw_private_key_ex(
        nullptr, "ED25519", nullptr, openssl::bytes(privateKey), size_t(privateKey.size())));
    if (!key) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::InvalidParameter, QStringLiteral("Reading the Ed25519 key"));
    }
    return key;
}

openssl::PKey rs256Key(const QByteArray& privateKey)
{
    openssl::PKey key = decodedPrivateKey(privateKey, "RSA", "type-specific");
    if (!key) {
        failRsa(RsaErrorCode::InvalidKey);
    }
    return key;
}

// One-shot signature; `digest` is nullptr for Ed25519, which hashes inside.
std::optional<QByteArray> signature(EVP_PKEY* key, const char* digest, const QByteArray& data)
{
    openssl::DigestContext context(EVP_MD_CTX_new());
    size_t length = 0;
    if (!context || EVP_DigestSignInit_ex(context.get(), nullptr, digest, nullptr, nullptr, key, nullptr) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, openssl::bytes(data), size_t(data.size())) != 1) {
        return std::nullopt;
    }
    QByteArray result(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), openssl::bytes(result), &length, openssl::bytes(data), size_t(data.size()))
        != 1) {
        return std::nullopt;
    }
    result.truncate(qsizetype(length));
    return result;
}

QByteArray generatedEs256()
{
    const openssl::PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    std::optional<QByteArray> der = key ? privateKeyDer(key.get(), "PrivateKeyInfo") : std::nullopt;
    if (!der) {
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("Generating a P-256 key"));
    }
    return *der;
}

QByteArray generatedEd25519()
{
    const openssl::PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    QByteArray raw(Ed25519KeyLength, Qt::Uninitialized);
    size_t length = size_t(raw.size());
    if (!key || EVP_PKEY_get_raw_private_key(key.get(), openssl::bytes(raw), &length) != 1
        || length != size_t(Ed25519KeyLength)) {
        Bytes::wipe(raw.data(), raw.size());
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("Generating an Ed25519 key"));
    }
    return raw;
}

QByteArray generatedRs256()
{
    const openssl::PKeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    const openssl::BigNum exponent(BN_new());
    EVP_PKEY* generated = nullptr;
    if (!context || !exponent || BN_set_word(exponent.get(), RsaExponent) != 1
        || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), RsaBits) != 1
        || EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context.get(), exponent.get()) != 1
        || EVP_PKEY_generate(context.get(), &generated) != 1) {
        failRsa(RsaErrorCode::KeyGenerationFailed);
    }
    const openssl::PKey key(generated);
    // The public half is not kept: it is derived again whenever it is needed.
    std::optional<QByteArray> der = privateKeyDer(key.get(), "type-specific");
    if (!der) {
        failRsa(RsaErrorCode::KeyGenerationFailed);
    }
    return *der;
}

[[noreturn]] void failUnsupported()
{
    throw PasskeyCredentialKeyPairError(PasskeyCredentialKeyPairErrorCode::unsupportedAlgorithm);
}

// The attestation certificate's fixed parts.
constexpr int CertificateSerialLength = 20;
constexpr qint64 BackdatedSeconds = 300;
constexpr qint64 ValiditySeconds = 31'536'000;

struct X509Free {
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_NAME* p) const { X509_NAME_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
    // ASN1_INTEGER and ASN1_OCTET_STRING are both this type.
    void operator()(ASN1_STRING* p) const { ASN1_STRING_free(p); }
};

[[noreturn]] void failCertificate(const char* step)
{
    throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure,
        QStringLiteral("Creating the attestation certificate: %1").arg(QLatin1String(step)));
}

X509_NAME* attestationName()
{
    struct Entry {
        int nid;
        int type;
        const char* value;
    };
    static constexpr Entry entries[] = {
        { NID_commonName, V_ASN1_UTF8STRING, "Self-Signed Quillmar CHIME" },
        { NID_organizationName, V_ASN1_UTF8STRING, "Quillmar" },
        { NID_countryName, V_ASN1_PRINTABLESTRING, "US" },
        { NID_organizationalUnitName, V_ASN1_UTF8STRING, "Authenticator Attestation" },
    };
    std::unique_ptr<X509_NAME, X509Free> name(X509_NAME_new());
    for (const Entry& entry : entries) {
        // Each attribute is a relative distinguished name of its own (set -1 opens a new one).
        if (!name
            || X509_NAME_add_entry_by_NID(
                   name.get(), entry.nid, entry.type, reinterpret_cast<const unsigned char*>(entry.value), -1, -1, 0)
                != 1) {
            failCertificate("name");
        }
    }
    return name.release();
}

// An extension with the given DER value, written out byte for byte so that the certificate carries
// exactly what attestation verifiers expect (an empty basicConstraints, keyUsage keyCertSign only).
void addExtension(X509* certificate, int nid, bool critical, const QByteArray& der)
{
    const std::unique_ptr<ASN1_OCTET_STRING, X509Free> value(ASN1_OCTET_STRING_new());
    if (!value || ASN1_OCTET_STRING_set(value.get(), openssl::bytes(der), int(der.size())) != 1) {
        failCertificate("extension");
    }
    const std::unique_ptr<X509_EXTENSION, X509Free> extension(
        X509_EXTENSION_create_by_NID(nullptr, nid, critical ? 1 : 0, value.get()));
    if (!extension || X509_add_ext(certificate, extension.get(), -1) != 1) {
        failCertificate("extension");
    }
}

} // namespace passkeykeypair

PasskeyCredentialKeyPair::PasskeyCredentialKeyPair(COSEAlgorithmIdentifier algorithm)
    : m_algorithm(algorithm)
{
    QMLogger::keyPair().info(u"🔑 Generating a key pair with %{public}s algorithm...", { enumText(algorithm) });
    switch (algorithm) {
    case COSEAlgorithmIdentifier::es256:
        m_privateKey = passkeykeypair::generatedEs256();
        return;
    case COSEAlgorithmIdentifier::ed25519:
        m_privateKey = passkeykeypair::generatedEd25519();
        return;
    case COSEAlgorithmIdentifier::rs256:
        m_privateKey = passkeykeypair::generatedRs256();
        return;
    case COSEAlgorithmIdentifier::unsupported:
        break;
    }
    passkeykeypair::failUnsupported();
}

PasskeyCredentialKeyPair::PasskeyCredentialKeyPair(COSEAlgorithmIdentifier algorithm, QByteArray privateKey)
    : m_privateKey(std::move(privateKey))
    , m_algorithm(algorithm)
{
}

QByteArray PasskeyCredentialKeyPair::publicKey() const
{
    switch (m_algorithm) {
    case COSEAlgorithmIdentifier::es256: {
        const openssl::PKey key = passkeykeypair::es256Key(m_privateKey);
        const int length = i2d_PUBKEY(key.get(), nullptr);
        QByteArray der(qMax(length, 0), Qt::Uninitialized);
        unsigned char* cursor = openssl::bytes(der);
        if (length <= 0 || i2d_PUBKEY(key.get(), &cursor) != length) {
            throw CryptoError::fromOpenSsl(
                CryptoErrorCode::LibraryFailure, QStringLiteral("Writing the ES256 public key"));
        }
        return der;
    }
    case COSEAlgorithmIdentifier::ed25519: {
        const openssl::PKey key = passkeykeypair::ed25519Key(m_privateKey);
        QByteArray raw(passkeykeypair::Ed25519KeyLength, Qt::Uninitialized);
        size_t length = size_t(raw.size());
        if (EVP_PKEY_get_raw_public_key(key.get(), openssl::bytes(raw), &length) != 1 || length != size_t(raw.size())) {
            throw CryptoError::fromOpenSsl(
                CryptoErrorCode::LibraryFailure, QStringLiteral("Writing the Ed25519 public key"));
        }
        return raw;
    }
    case COSEAlgorithmIdentifier::rs256: {
        const openssl::PKey key = passkeykeypair::rs256Key(m_privateKey);
        // i2d_PublicKey writes an RSA key as its PKCS #1 RSAPublicKey.
        const int length = i2d_PublicKey(key.get(), nullptr);
        QByteArray der(qMax(length, 0), Qt::Uninitialized);
        unsigned char* cursor = openssl::bytes(der);
        if (length <= 0 || i2d_PublicKey(key.get(), &cursor) != length) {
            passkeykeypair::failRsa(RsaErrorCode::InvalidKey);
        }
        return der;
    }
    case COSEAlgorithmIdentifier::unsupported:
        break;
    }
    passkeykeypair::failUnsupported();
}

QByteArray PasskeyCredentialKeyPair::sign(const QByteArray& data) const
{
    QMLogger::keyPair().info(u"🔏 Starting signature process with %{public}s algorithm...", { enumText(m_algorithm) });
    switch (m_algorithm) {
    case COSEAlgorithmIdentifier::es256: {
        const openssl::PKey key = passkeykeypair::es256Key(m_privateKey);
        if (auto signature = passkeykeypair::signature(key.get(), "SHA256", data)) {
            return *signature;
        }
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("Signing with ES256"));
    }
    case COSEAlgorithmIdentifier::ed25519: {
        const openssl::PKey key = passkeykeypair::ed25519Key(m_privateKey);
        if (auto signature = passkeykeypair::signature(key.get(), nullptr, data)) {
            return *signature;
        }
        throw CryptoError::fromOpenSsl(CryptoErrorCode::LibraryFailure, QStringLiteral("Signing with Ed25519"));
    }
    case COSEAlgorithmIdentifier::rs256: {
        const openssl::PKey key = passkeykeypair::rs256Key(m_privateKey);
        if (auto signature = passkeykeypair::signature(key.get(), "SHA256", data)) {
            return *signature;
        }
        passkeykeypair::failRsa(RsaErrorCode::SigningFailed);
    }
    case COSEAlgorithmIdentifier::unsupported:
        break;
    }
    QMLogger::generic().error(u"Unsupported algorithm in CredPasskey");
    passkeykeypair::failUnsupported();
}

QByteArray PasskeyCredentialKeyPair::createSelfSignedCertificate() const
{
    using namespace passkeykeypair;
    openssl::PKey key;
    switch (m_algorithm) {
    case COSEAlgorithmIdentifier::es256:
        key = es256Key(m_privateKey);
        break;
    case COSEAlgorithmIdentifier::rs256:
        key = rs256Key(m_privateKey);
        break;
    case COSEAlgorithmIdentifier::ed25519:
    case COSEAlgorithmIdentifier::unsupported:
        failUnsupported();
    }

    const std::unique_ptr<X509, X509Free> certificate(X509_new());
    if (!certificate || X509_set_version(certificate.get(), X509_VERSION_3) != 1) {
        failCertificate("version");
    }
    // Leading zero bytes fall away and the value stays non-negative: an unsigned big number.
    const QByteArray serialBytes = SecureRandom::randomBytes(CertificateSerialLength);
    const openssl::BigNum serialNumber(BN_bin2bn(openssl::bytes(serialBytes), int(serialBytes.size()), nullptr));
    const std::unique_ptr<ASN1_INTEGER, X509Free> serial(
        serialNumber ? BN_to_ASN1_INTEGER(serialNumber.get(), nullptr) : nullptr);
    if (!serial || X509_set_serialNumber(certificate.get(), serial.get()) != 1) {
        failCertificate("serial number");
    }

    const std::unique_ptr<X509_NAME, X509Free> name(attestationName());
    if (X509_set_subject_name(certificate.get(), name.get()) != 1
        || X509_set_issuer_name(certificate.get(), name.get()) != 1) {
        failCertificate("name");
    }

    const qint64 notBefore = QDateTime::currentSecsSinceEpoch() - BackdatedSeconds;
    if (!ASN1_TIME_set(X509_getm_notBefore(certificate.get()), time_t(notBefore))
        || !ASN1_TIME_set(X509_getm_notAfter(certificate.get()), time_t(notBefore + ValiditySeconds))) {
        failCertificate("validity");
    }
    if (X509_set_pubkey(certificate.get(), key.get()) != 1) {
        failCertificate("public key");
    }

    addExtension(certificate.get(), NID_basic_constraints, true, QByteArray::fromHex("3000"));
    addExtension(certificate.get(), NID_key_usage, true, QByteArray::fromHex("03020204"));
    // id-kp-clientAuth, then id-kp-serverAuth.
    addExtension(certificate.get(), NID_ext_key_usage, false,
        QByteArray::fromHex("3014"
                            "06082b06010505070302"
                            "06082b06010505070301"));

    // SHA-256 gives ecdsa-with-SHA256 for the P-256 key and sha256WithRSAEncryption for the RSA key.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0) {
        failCertificate("signature");
    }
    const int length = i2d_X509(certificate.get(), nullptr);
    QByteArray der(qMax(length, 0), Qt::Uninitialized);
    unsigned char* cursor = openssl::bytes(der);
    if (length <= 0 || i2d_X509(certificate.get(), &cursor) != length) {
        failCertificate("encoding");
    }
    return der;
}

QByteArray PasskeyCredentialKeyPair::packedSignature(
    const AuthenticatorData& authData, const QByteArray& clientDataHash) const
{
    return sign(authData.rawData() + clientDataHash);
}

} // namespace quillmar
