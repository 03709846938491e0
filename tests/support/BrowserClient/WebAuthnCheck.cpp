#include "tests/support/BrowserClient/WebAuthnCheck.h"

#include <memory>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QCborMap>
#include <QCborValue>
#include <QCryptographicHash>
#include <QSet>

namespace quillmar::test {

namespace {

constexpr int Es256 = -7;
constexpr int Rs256 = -257;
constexpr int Ed25519 = -8;

struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(OSSL_DECODER_CTX* p) const { OSSL_DECODER_CTX_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

QByteArray field(const QJsonObject& object, QStringView key)
{
    return QByteArray::fromBase64(object.value(key).toString().toLatin1());
}

// "publicKey" in the form the bridge sends for its algorithm: SubjectPublicKeyInfo (ES256), PKCS #1
// RSAPublicKey (RS256), the raw 32 bytes (Ed25519).
Key publicKeyOf(int algorithm, const QByteArray& publicKey)
{
    if (algorithm == Ed25519) {
        return Key(
            EVP_PKEY_new_raw_public_key_ex(nullptr, "ED25519", nullptr, bytes(publicKey), size_t(publicKey.size())));
    }
    EVP_PKEY* key = nullptr;
    const std::unique_ptr<OSSL_DECODER_CTX, Free> decoder(
        OSSL_DECODER_CTX_new_for_pkey(&key, "DER", algorithm == Rs256 ? "type-specific" : "SubjectPublicKeyInfo",
            algorithm == Rs256 ? "RSA" : "EC", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
    const unsigned char* data = bytes(publicKey);
    size_t length = size_t(publicKey.size());
    if (!decoder || OSSL_DECODER_from_data(decoder.get(), &data, &length) != 1 || length != 0) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return Key(key);
}

bool verifies(int algorithm, EVP_PKEY* key, const QByteArray& data, const QByteArray& signature)
{
    const std::unique_ptr<EVP_MD_CTX, Free> context(EVP_MD_CTX_new());
    return context
        && EVP_DigestVerifyInit_ex(
               context.get(), nullptr, algorithm == Ed25519 ? nullptr : "SHA256", nullptr, nullptr, key, nullptr)
        == 1
        && EVP_DigestVerify(context.get(), bytes(signature), size_t(signature.size()), bytes(data), size_t(data.size()))
        == 1;
}

QByteArray bigNumber(EVP_PKEY* key, const char* name)
{
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &raw) != 1) {
        return {};
    }
    const std::unique_ptr<BIGNUM, Free> number(raw);
    QByteArray out(BN_num_bytes(number.get()), Qt::Uninitialized);
    BN_bn2bin(number.get(), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

// The COSE key a relying party reads from the attested credential data, compared with the key.
QStringList coseKeyProblems(const QByteArray& cose, int algorithm, EVP_PKEY* key, const QByteArray& rawPublicKey)
{
    const QCborMap map = QCborValue::fromCbor(cose).toMap();
    if (QCborValue(map).toCbor() != cose) {
        return { QStringLiteral("the COSE key is not one CBOR map ending the data") };
    }
    QStringList problems;
    if (map.value(3).toInteger() != algorithm) {
        problems << QStringLiteral("COSE alg %1").arg(map.value(3).toInteger());
    }
    if (algorithm == Es256) {
        unsigned char point[65] = {};
        size_t length = 0;
        EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point, sizeof point, &length);
        const QByteArray xy = QByteArray(reinterpret_cast<const char*>(point), qsizetype(length)).mid(1);
        if (map.value(1).toInteger() != 2 || map.value(-1).toInteger() != 1
            || map.value(-2).toByteArray() + map.value(-3).toByteArray() != xy || xy.size() != 64) {
            problems << QStringLiteral("the EC2 COSE key is not the public key");
        }
    } else if (algorithm == Rs256) {
        if (map.value(1).toInteger() != 3 || map.value(-1).toByteArray() != bigNumber(key, OSSL_PKEY_PARAM_RSA_N)
            || map.value(-2).toByteArray() != bigNumber(key, OSSL_PKEY_PARAM_RSA_E)) {
            problems << QStringLiteral("the RSA COSE key is not the public key");
        }
    } else if (map.value(1).toInteger() != 1 || map.value(-1).toInteger() != 6
        || map.value(-2).toByteArray() != rawPublicKey) {
        problems << QStringLiteral("the OKP COSE key is not the public key");
    }
    return problems;
}

} // namespace

QByteArray WebAuthnCheck::noneAttestationObject(const QJsonObject& reply)
{
    QCborMap object;
    object.insert(QStringLiteral("fmt"), QStringLiteral("none"));
    object.insert(QStringLiteral("attStmt"), QCborMap());
    object.insert(QStringLiteral("authData"), field(reply, u"authenticatorData"));
    return QCborValue(object).toCbor();
}

WebAuthnCheck::Registration WebAuthnCheck::registration(const QJsonObject& options, const QJsonObject& reply)
{
    return Registration { field(reply, u"credentialId"), field(reply, u"publicKey"),
        reply.value(u"publicKeyAlgorithm").toInt(), field(options, u"userHandle") };
}

QStringList WebAuthnCheck::attestation(const QJsonObject& options, const QJsonObject& reply)
{
    const bool direct = options.value(u"attestation").toString() == u"direct";
    QSet<QString> expectedKeys { QStringLiteral("credentialId"), QStringLiteral("authenticatorData"),
        QStringLiteral("publicKey"), QStringLiteral("publicKeyAlgorithm") };
    if (direct) {
        expectedKeys << QStringLiteral("signature") << QStringLiteral("certificate");
    }
    const QStringList keys = reply.keys();
    if (QSet<QString>(keys.begin(), keys.end()) != expectedKeys) {
        return { QStringLiteral("reply keys: ") + keys.join(u',') };
    }
    const Registration registered = registration(options, reply);
    const Key key = publicKeyOf(registered.algorithm, registered.publicKey);
    if (!key) {
        return { QStringLiteral("publicKey does not parse for algorithm %1").arg(registered.algorithm) };
    }

    // The relying party's view of the "none" attestation object built from the reply.
    QStringList problems;
    const QCborMap object = QCborValue::fromCbor(noneAttestationObject(reply)).toMap();
    const QByteArray authData = object.value(QStringLiteral("authData")).toByteArray();
    if (object.value(QStringLiteral("fmt")).toString() != u"none"
        || !object.value(QStringLiteral("attStmt")).toMap().isEmpty()) {
        problems << QStringLiteral("not a none attestation object");
    }
    const QByteArray rpIdHash
        = QCryptographicHash::hash(options.value(u"rpId").toString().toUtf8(), QCryptographicHash::Sha256);
    if (authData.size() < 71 || authData.left(32) != rpIdHash) {
        return problems << QStringLiteral("authenticator data too short or for another relying party");
    }
    const auto flags = quint8(authData.at(32));
    if ((flags & 0x45) != 0x45 || flags != 0x5D) {
        problems << QStringLiteral("flags %1").arg(flags, 2, 16, QLatin1Char('0'));
    }
    if (authData.mid(33, 4) != QByteArray(4, '\0')) {
        problems << QStringLiteral("counter not 0");
    }
    const int idLength = (quint8(authData.at(53)) << 8) | quint8(authData.at(54));
    if (idLength != 16 || authData.mid(55, idLength) != registered.credentialId) {
        problems << QStringLiteral("credential id in the data is not credentialId");
    }
    problems << coseKeyProblems(authData.mid(55 + idLength), registered.algorithm, key.get(), registered.publicKey);

    if (direct) {
        if (!verifies(registered.algorithm, key.get(), authData + field(options, u"clientDataHash"),
                field(reply, u"signature"))) {
            problems << QStringLiteral("the attestation signature does not verify");
        }
        const QByteArray der = field(reply, u"certificate");
        const unsigned char* cursor = bytes(der);
        const std::unique_ptr<X509, Free> certificate(d2i_X509(nullptr, &cursor, long(der.size())));
        if (!certificate || EVP_PKEY_eq(X509_get0_pubkey(certificate.get()), key.get()) != 1
            || X509_verify(certificate.get(), key.get()) != 1) {
            problems << QStringLiteral("the certificate does not certify publicKey or is not signed by it");
        }
    }
    return problems;
}

QStringList WebAuthnCheck::assertion(
    const QJsonObject& request, const QJsonObject& reply, const Registration& registered)
{
    QStringList problems;
    const QByteArray authData = field(reply, u"authenticatorData");
    const QByteArray expected
        = QCryptographicHash::hash(request.value(u"rpId").toString().toUtf8(), QCryptographicHash::Sha256)
        + QByteArray::fromHex("1d00000000");
    if (authData != expected) {
        problems << QStringLiteral("authenticator data %1").arg(QString::fromLatin1(authData.toHex()));
    }
    if (field(reply, u"credentialId") != registered.credentialId) {
        problems << QStringLiteral("another credentialId");
    }
    if (field(reply, u"userHandle") != registered.userHandle) {
        problems << QStringLiteral("another userHandle");
    }
    const Key key = publicKeyOf(registered.algorithm, registered.publicKey);
    if (!key
        || !verifies(registered.algorithm, key.get(), authData + field(request, u"clientDataHash"),
            field(reply, u"signature"))) {
        problems << QStringLiteral("the assertion signature does not verify");
    }
    return problems;
}

} // namespace quillmar::test
