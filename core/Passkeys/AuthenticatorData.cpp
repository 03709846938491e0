#include "core/Passkeys/AuthenticatorData.h"

#include <climits>

#include <openssl/x509.h>

#include <QCborMap>
#include <QCborValue>
#include <QtEndian>

#include "base/QMLogger.h"
#include "core/Crypto/CryptoError.h"
#include "core/Crypto/Digest.h"
#include "core/Crypto/OpenSslKeyHandles.h"
#include "core/Crypto/RsaError.h"
#include "core/Passkeys/PasskeyCredentialKeyPairError.h"

namespace quillmar {

namespace authenticatordata {

// COSE key parameters (RFC 9052 and RFC 9053).
constexpr qint64 KeyType = 1;
constexpr qint64 Algorithm = 3;
constexpr qint64 CurveOrModulus = -1;
constexpr qint64 XOrExponent = -2;
constexpr qint64 Y = -3;
constexpr qint64 KeyTypeOKP = 1;
constexpr qint64 KeyTypeEC2 = 2;
constexpr qint64 KeyTypeRSA = 3;
constexpr qint64 CurveP256 = 1;
constexpr qint64 CurveEd25519 = 6;

constexpr qsizetype CoordinateLength = 32;
constexpr qsizetype Ed25519KeyLength = 32;
constexpr qsizetype MaximumCredentialIdLength = 0xFFFF;

// A 2048-bit modulus with its sign byte and a three-byte exponent: 30 82 01 0A, 02 82 01 01 00 n, 02 03 e.
constexpr qsizetype RsaPublicKeyLength = 270;
constexpr qsizetype RsaModulusOffset = 9;
constexpr qsizetype RsaModulusLength = 256;
constexpr qsizetype RsaExponentLength = 3;
constexpr char RsaHeader[] = "\x30\x82\x01\x0A\x02\x82\x01\x01\x00";
constexpr char RsaExponentHeader[] = "\x02\x03";

[[noreturn]] void failKeySize(const QString& what)
{
    throw CryptoError(CryptoErrorCode::IncorrectKeySize, what);
}

QCborMap es256Key(const QByteArray& publicKey)
{
    // A SubjectPublicKeyInfo, an uncompressed point or bare X‖Y all end in the two coordinates; any
    // other length would cut the coordinates from the wrong bytes.
    if (publicKey.size() != 91 && publicKey.size() != 65 && publicKey.size() != 64) {
        failKeySize(QStringLiteral("The ES256 public key has an invalid size."));
    }
    QCborMap map;
    map.insert(KeyType, KeyTypeEC2);
    map.insert(Algorithm, rawValue(COSEAlgorithmIdentifier::es256));
    map.insert(CurveOrModulus, CurveP256);
    map.insert(XOrExponent, publicKey.mid(publicKey.size() - 2 * CoordinateLength, CoordinateLength));
    map.insert(Y, publicKey.right(CoordinateLength));
    return map;
}

QCborMap rs256Key(const QByteArray& publicKey)
{
    const unsigned char* cursor = openssl::bytes(publicKey);
    const openssl::PKey key(publicKey.size() > INT_MAX
            ? nullptr
            : d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, static_cast<long>(publicKey.size())));
    if (!key) {
        openssl::discardErrors();
        QMLogger::generic().error(u"Failed to create SecKey from DER key data");
        throw RsaError(RsaErrorCode::InvalidKey);
    }
    const int length = i2d_PublicKey(key.get(), nullptr);
    QByteArray der(qMax(length, 0), Qt::Uninitialized);
    unsigned char* out = openssl::bytes(der);
    if (length <= 0 || i2d_PublicKey(key.get(), &out) != length) {
        openssl::discardErrors();
        QMLogger::generic().error(u"Failed to copy external representation of the key");
        throw RsaError(RsaErrorCode::InvalidKey);
    }
    // The modulus and exponent are cut at fixed offsets; a key of another shape (a modulus of another
    // size, or an exponent other than three bytes) is refused rather than cut in the wrong place.
    if (der.size() != RsaPublicKeyLength || !der.startsWith(QByteArrayView(RsaHeader, sizeof RsaHeader - 1))
        || der.mid(RsaModulusOffset + RsaModulusLength, 2) != QByteArrayView(RsaExponentHeader, 2)) {
        QMLogger::generic().error(u"Wrong key format");
        failKeySize(QStringLiteral("The RS256 public key is not a 2048-bit key with a three-byte exponent."));
    }
    QCborMap map;
    map.insert(KeyType, KeyTypeRSA);
    map.insert(Algorithm, rawValue(COSEAlgorithmIdentifier::rs256));
    map.insert(CurveOrModulus, der.mid(RsaModulusOffset, RsaModulusLength));
    map.insert(XOrExponent, der.right(RsaExponentLength));
    return map;
}

QCborMap ed25519Key(const QByteArray& publicKey)
{
    QMLogger::keyPair().error(u"Reaching ed25519 COSE encoding");
    if (publicKey.size() != Ed25519KeyLength) {
        failKeySize(QStringLiteral("The Ed25519 public key has an invalid size."));
    }
    QCborMap map;
    map.insert(KeyType, KeyTypeOKP);
    map.insert(Algorithm, rawValue(COSEAlgorithmIdentifier::ed25519));
    map.insert(CurveOrModulus, CurveEd25519);
    map.insert(XOrExponent, publicKey);
    return map;
}

// The COSE key in CBOR. QCborMap keeps insertion order and writes definite lengths and shortest
// integers, so inserting 1, 3, -1, -2, -3 gives the canonical order of RFC 8949 and CTAP2: the same
// bytes on every run.
QByteArray coseKey(const QByteArray& publicKey, COSEAlgorithmIdentifier algorithm)
{
    switch (algorithm) {
    case COSEAlgorithmIdentifier::es256:
        return es256Key(publicKey).toCborValue().toCbor();
    case COSEAlgorithmIdentifier::rs256:
        return rs256Key(publicKey).toCborValue().toCbor();
    case COSEAlgorithmIdentifier::ed25519:
        return ed25519Key(publicKey).toCborValue().toCbor();
    case COSEAlgorithmIdentifier::unsupported:
        break;
    }
    QMLogger::generic().error(u"unsupported alg found during public key cbor encoding");
    throw PasskeyCredentialKeyPairError(PasskeyCredentialKeyPairErrorCode::unsupportedAlgorithm);
}

} // namespace authenticatordata

const AuthenticatorData::AAGUID& AuthenticatorData::aaguid()
{
    static const AAGUID value(QUuid(QStringLiteral("E1E262D9-3534-45AC-B848-CED4E5FE3ECA")));
    return value;
}

AuthenticatorData::AuthenticatorData(const QString& rpId, const std::optional<QByteArray>& credentialID,
    const std::optional<QByteArray>& rawPublicKey, const std::optional<COSEAlgorithmIdentifier>& algorithm)
    : m_rpIdHash(Digest::sha256(rpId.toUtf8()))
    , m_flags(Flag::userPresented | Flag::userVerified | Flag::backupEligible | Flag::backupStatus)
    , m_credentialID(credentialID)
    , m_publicKey(rawPublicKey)
    , m_publicKeyAlg(algorithm)
{
    // The attested-data flag promises the data that follows; it is set only when that data is written.
    const bool attested = credentialID && rawPublicKey && algorithm;
    QByteArray attestedData;
    if (attested) {
        if (credentialID->size() > authenticatordata::MaximumCredentialIdLength) {
            authenticatordata::failKeySize(QStringLiteral("The credential id is longer than 65535 bytes."));
        }
        m_flags |= Flag::attestedData;
        char length[2];
        qToBigEndian(quint16(credentialID->size()), length);
        attestedData = aaguid().rawValue().toBytes() + QByteArray(length, 2) + *credentialID
            + authenticatordata::coseKey(*rawPublicKey, *algorithm);
    }
    char counterBytes[4];
    qToBigEndian(counter(), counterBytes);
    m_rawData = m_rpIdHash + char(m_flags.toInt()) + QByteArray(counterBytes, 4) + attestedData;
    QMLogger::keyPair().info(u"Total assertion authenticator data len: %ld bytes", { m_rawData.size() });
}

} // namespace quillmar
