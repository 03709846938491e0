#include <cstdio>
#include <memory>

#include <unistd.h>

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <QCborMap>
#include <QCborValue>
#include <QCryptographicHash>
#include <QDateTime>
#include <QTemporaryFile>
#include <QTest>

#include "base/LogStore.h"
#include "core/Crypto/CryptoError.h"
#include "core/Passkeys/AttestationPrivateKey.h"
#include "core/Passkeys/AuthenticatorData.h"
#include "core/Passkeys/PasskeyCredentialKeyPair.h"
#include "core/Vault/VaultPasskeys.h"
#include "tests/core/Passkeys/OpenSslCommand.h"
#include "tests/support/RsaTestKeys.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using quillmar::test::thrownCode;

namespace {

using Algorithm = COSEAlgorithmIdentifier;

struct OpenSslFree {
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
    void operator()(ASN1_TIME* p) const { ASN1_TIME_free(p); }
};

// The certificate as OpenSSL's own parser reads it, independent of the way it was written.
std::unique_ptr<X509, OpenSslFree> parsed(const QByteArray& der)
{
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<X509, OpenSslFree> certificate(d2i_X509(nullptr, &cursor, long(der.size())));
    if (cursor != reinterpret_cast<const unsigned char*>(der.constData()) + der.size()) {
        return nullptr;
    }
    return certificate;
}

template <typename T, typename Writer> QByteArray derOf(const T* value, Writer write)
{
    unsigned char* data = nullptr;
    const int length = write(value, &data);
    QByteArray der(reinterpret_cast<const char*>(data), qMax(length, 0));
    OPENSSL_free(data);
    return der;
}

QByteArray nameDer(const X509_NAME* name)
{
    return derOf(name, [](const X509_NAME* n, unsigned char** out) { return i2d_X509_NAME(n, out); });
}

QByteArray extensionsDer(const X509* certificate)
{
    QByteArray all;
    for (int i = 0; i < X509_get_ext_count(certificate); ++i) {
        const X509_EXTENSION* extension = X509_get_ext(certificate, i);
        all += derOf(
            extension, [](const X509_EXTENSION* e, unsigned char** out) { return i2d_X509_EXTENSION(e, out); });
    }
    return all;
}

QByteArray publicKeyDer(const X509* certificate)
{
    return derOf(
        X509_get0_pubkey(certificate), [](const EVP_PKEY* k, unsigned char** out) { return i2d_PUBKEY(k, out); });
}

QByteArray serialOf(const X509* certificate)
{
    const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)), ASN1_STRING_length(serial));
}

qint64 secondsBetween(const ASN1_TIME* from, const ASN1_TIME* to)
{
    int days = 0;
    int seconds = 0;
    ASN1_TIME_diff(&days, &seconds, from, to);
    return qint64(days) * 86400 + seconds;
}

QString pem(const QByteArray& label, const QByteArray& der)
{
    QByteArray text = "-----BEGIN " + label + "-----\n";
    const QByteArray base64 = der.toBase64();
    for (qsizetype at = 0; at < base64.size(); at += 64) {
        text += base64.mid(at, 64) + '\n';
    }
    return QString::fromLatin1(text + "-----END " + label + "-----");
}

CredPasskey storedPasskey(const PasskeyCredentialKeyPair& keyPair)
{
    return VaultPasskeys::makeCredPasskey(QStringLiteral("example.com"), QByteArray("user-7"), keyPair);
}

// What the process writes to its standard output while it lives: the descriptor itself is pointed
// at a file, so whatever path a line takes to it is caught.
class CapturedStandardOutput {
public:
    CapturedStandardOutput()
    {
        m_file.open();
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~CapturedStandardOutput() { restore(); }

    // Stops capturing and gives what was written.
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved >= 0) {
            std::fflush(stdout);
            ::dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

class TestPasskeyAttestation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void certificateCarriesTheAttestationFields_data()
    {
        QTest::addColumn<Algorithm>("algorithm");
        QTest::addColumn<int>("signatureNid");
        QTest::newRow("es256") << Algorithm::es256 << NID_ecdsa_with_SHA256;
        QTest::newRow("rs256") << Algorithm::rs256 << NID_sha256WithRSAEncryption;
    }

    void certificateCarriesTheAttestationFields()
    {
        QFETCH(Algorithm, algorithm);
        QFETCH(int, signatureNid);
        const PasskeyCredentialKeyPair keyPair(algorithm);
        const qint64 createdAt = QDateTime::currentSecsSinceEpoch();
        const auto certificate = parsed(keyPair.createSelfSignedCertificate());
        QVERIFY(certificate);

        QCOMPARE(X509_get_version(certificate.get()), long(X509_VERSION_3));
        const QByteArray serial = serialOf(certificate.get());
        QVERIFY(serial.size() >= 1 && serial.size() <= 20);
        QCOMPARE(ASN1_STRING_type(X509_get0_serialNumber(certificate.get())), V_ASN1_INTEGER);

        // Four single-attribute names in this order, the country as a PrintableString.
        const X509_NAME* subject = X509_get_subject_name(certificate.get());
        QCOMPARE(nameDer(X509_get_issuer_name(certificate.get())), nameDer(subject));
        QCOMPARE(X509_NAME_entry_count(subject), 4);
        const struct {
            int nid;
            int type;
            const char* value;
        } expected[] = {
            { NID_commonName, V_ASN1_UTF8STRING, "Self-Signed Quillmar CHIME" },
            { NID_organizationName, V_ASN1_UTF8STRING, "Quillmar" },
            { NID_countryName, V_ASN1_PRINTABLESTRING, "US" },
            { NID_organizationalUnitName, V_ASN1_UTF8STRING, "Authenticator Attestation" },
        };
        for (int i = 0; i < 4; ++i) {
            const X509_NAME_ENTRY* entry = X509_NAME_get_entry(subject, i);
            const ASN1_STRING* value = X509_NAME_ENTRY_get_data(entry);
            QCOMPARE(X509_NAME_ENTRY_set(entry), i);
            QCOMPARE(OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry)), expected[i].nid);
            QCOMPARE(ASN1_STRING_type(value), expected[i].type);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)), ASN1_STRING_length(value)),
                QByteArray(expected[i].value));
        }

        const ASN1_TIME* notBefore = X509_get0_notBefore(certificate.get());
        QCOMPARE(secondsBetween(notBefore, X509_get0_notAfter(certificate.get())), qint64(31'536'000));
        const std::unique_ptr<ASN1_TIME, OpenSslFree> backdated(ASN1_TIME_set(nullptr, time_t(createdAt - 300)));
        QVERIFY(qAbs(secondsBetween(backdated.get(), notBefore)) <= 2);

        // The pair's own key, and signed by it.
        const QByteArray spki = publicKeyDer(certificate.get());
        if (algorithm == Algorithm::es256) {
            QCOMPARE(spki, keyPair.publicKey());
        } else {
            QCOMPARE(derOf(X509_get0_pubkey(certificate.get()),
                         [](const EVP_PKEY* k, unsigned char** out) { return i2d_PublicKey(k, out); }),
                keyPair.publicKey());
        }
        QCOMPARE(X509_get_signature_nid(certificate.get()), signatureNid);
        QCOMPARE(X509_verify(certificate.get(), X509_get0_pubkey(certificate.get())), 1);

        // basicConstraints critical and empty, keyUsage critical with keyCertSign only, then
        // extKeyUsage clientAuth and serverAuth, not critical.
        QCOMPARE(X509_get_ext_count(certificate.get()), 3);
        const struct {
            int nid;
            int critical;
            const char* hex;
        } extensions[] = {
            { NID_basic_constraints, 1, "3000" },
            { NID_key_usage, 1, "03020204" },
            { NID_ext_key_usage, 0, "301406082b0601050507030206082b06010505070301" },
        };
        for (int i = 0; i < 3; ++i) {
            const X509_EXTENSION* extension = X509_get_ext(certificate.get(), i);
            const ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(const_cast<X509_EXTENSION*>(extension));
            QCOMPARE(OBJ_obj2nid(X509_EXTENSION_get_object(const_cast<X509_EXTENSION*>(extension))), extensions[i].nid);
            QCOMPARE(X509_EXTENSION_get_critical(extension), extensions[i].critical);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)), ASN1_STRING_length(data))
                         .toHex(),
                QByteArray(extensions[i].hex));
        }
    }

    void twoCertificatesDifferInSerialOnly()
    {
        const PasskeyCredentialKeyPair keyPair(Algorithm::es256);
        const auto first = parsed(keyPair.createSelfSignedCertificate());
        const auto second = parsed(keyPair.createSelfSignedCertificate());
        QVERIFY(first && second);
        QVERIFY(serialOf(first.get()) != serialOf(second.get()));
        QCOMPARE(nameDer(X509_get_subject_name(first.get())), nameDer(X509_get_subject_name(second.get())));
        QCOMPARE(publicKeyDer(first.get()), publicKeyDer(second.get()));
        QCOMPARE(extensionsDer(first.get()), extensionsDer(second.get()));
    }

    void certificateRefusesOtherKeys()
    {
        using Code = PasskeyCredentialKeyPairErrorCode;
        QCOMPARE(thrownCode<PasskeyCredentialKeyPairError>(
                     [] { PasskeyCredentialKeyPair(Algorithm::ed25519).createSelfSignedCertificate(); }),
            Code::unsupportedAlgorithm);
        QCOMPARE(thrownCode<PasskeyCredentialKeyPairError>(
                     [] { PasskeyCredentialKeyPair(Algorithm::unsupported, "x").createSelfSignedCertificate(); }),
            Code::unsupportedAlgorithm);
        QCOMPARE(thrownCode<CryptoError>(
                     [] { PasskeyCredentialKeyPair(Algorithm::es256, "not a key").createSelfSignedCertificate(); }),
            CryptoErrorCode::InvalidParameter);
    }

    void registrationCredentialAttestsWithFormatNone()
    {
        const PasskeyCredentialKeyPair keyPair(Algorithm::es256);
        const CredPasskey passkey = storedPasskey(keyPair);
        const QByteArray hash(32, '\x42');
        const PasskeyRegistrationCredential credential = VaultPasskeys::registrationCredential(passkey,
            PasskeyCredentialRegisterParameters {
                QStringLiteral("example.com"), QStringLiteral("ann"), "user-7", hash, { -7 } });
        QCOMPARE(credential.relyingParty, QStringLiteral("example.com"));
        QCOMPARE(credential.clientDataHash, hash);
        QCOMPARE(credential.credentialID, passkey.id()->rawValue().toBytes());

        const QCborMap object = QCborValue::fromCbor(credential.attestationObject).toMap();
        QCOMPARE(object.size(), 3);
        QCOMPARE(object.value(QStringLiteral("fmt")).toString(), QStringLiteral("none"));
        QVERIFY(object.value(QStringLiteral("attStmt")).isMap());
        QCOMPARE(object.value(QStringLiteral("attStmt")).toMap().size(), 0);
        const QByteArray authData = object.value(QStringLiteral("authData")).toByteArray();
        QCOMPARE(authData.left(32), QCryptographicHash::hash("example.com", QCryptographicHash::Sha256));
        QCOMPARE(authData.mid(32, 5).toHex(), QByteArray("5d00000000"));
        QCOMPARE(authData.mid(37, 16), AuthenticatorData::aaguid().rawValue().toBytes());
        QCOMPARE(authData.mid(53, 2).toHex(), QByteArray("0010"));
        QCOMPARE(authData.mid(55, 16), credential.credentialID);

        QCOMPARE(thrownCode<PasskeyCredentialKeyPairError>([] {
            VaultPasskeys::registrationCredential(storedPasskey(PasskeyCredentialKeyPair(Algorithm::rs256)),
                PasskeyCredentialRegisterParameters { QStringLiteral("example.com"), {}, {}, {}, { -257 } });
        }),
            PasskeyCredentialKeyPairErrorCode::unsupportedAlgorithm);
    }

    void attestationKeyTakesOnlyP256Pem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        const PasskeyCredentialKeyPair keyPair(Algorithm::es256);
        QTest::newRow("PKCS #8") << pem("PRIVATE KEY", keyPair.privateKey()) << true;
        // RFC 5915 form: version 1, the 32-byte scalar, the P-256 curve.
        const QByteArray sec1 = QByteArray::fromHex("30310201010420")
            + QByteArray::fromHex("c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721")
            + QByteArray::fromHex("a00a06082a8648ce3d030107");
        QTest::newRow("SEC1") << pem("EC PRIVATE KEY", sec1) << true;
        QTest::newRow("RSA key") << QString::fromLatin1(test::RsaPrivateKeyPkcs8) << false;
        QTest::newRow("RSA PKCS #1") << QString::fromLatin1(test::RsaPrivateKeyPkcs1) << false;
        QTest::newRow("DER not PEM") << QString::fromLatin1(keyPair.privateKey().toBase64()) << false;
        QTest::newRow("empty") << QString() << false;
    }

    void attestationKeyTakesOnlyP256Pem()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const auto code = thrownCode<AttestationPrivateKeyError>([&text] { AttestationPrivateKey key(text); });
        QCOMPARE(code.has_value(), !accepted);
        if (code) {
            QCOMPARE(*code, AttestationPrivateKeyErrorCode::invalidPrivateKeyPem);
        }
    }

    void attestationKeyVerifiesWhatItLastSigned()
    {
        const PasskeyCredentialKeyPair keyPair(Algorithm::es256);
        AttestationPrivateKey key(pem("PRIVATE KEY", keyPair.privateKey()));
        QCOMPARE(key.algorithm(), Algorithm::es256);
        QVERIFY(!key.verifySignature(key.sign("anything")));

        const AuthenticatorData authenticatorData(QStringLiteral("example.com"));
        const QByteArray hash(32, '\x07');
        const QByteArray signature
            = key.getAttestationStatementSignature(authenticatorData, QString::fromLatin1(hash.toBase64()));
        QCOMPARE(key.sigBase(), std::optional<QByteArray>(authenticatorData.rawData() + hash));
        QVERIFY(key.verifySignature(signature));
        QVERIFY(!key.verifySignature(key.sign("other bytes")));
        // An independent check of the same signature.
        QVERIFY(test::openssl::verifies(Algorithm::es256, keyPair.publicKey(), *key.sigBase(), signature));

        QCOMPARE(
            thrownCode<CryptoError>([&key] { key.verifySignature("not DER"); }), CryptoErrorCode::InvalidParameter);
        QCOMPARE(thrownCode<CryptoError>(
                     [&] { key.getAttestationStatementSignature(authenticatorData, QStringLiteral("a-b_")); }),
            CryptoErrorCode::InvalidParameter);
        QCOMPARE(key.sigBase(), std::optional<QByteArray>(authenticatorData.rawData() + hash));
    }

    // Signing and checking trace to standard output, the signed base (which names the credential)
    // included, and leave the stored log alone.
    void attestationKeyTracesToStandardOutput()
    {
        LogStore::shared().clear();
        const PasskeyCredentialKeyPair keyPair(Algorithm::es256);
        AttestationPrivateKey key(pem("PRIVATE KEY", keyPair.privateKey()));
        const AuthenticatorData authenticatorData(QStringLiteral("example.com"));
        const QByteArray hash(32, '\x07');
        CapturedStandardOutput output;
        QVERIFY(!key.verifySignature(key.sign("anything")));
        const QByteArray signature
            = key.getAttestationStatementSignature(authenticatorData, QString::fromLatin1(hash.toBase64()));
        const bool verified = key.verifySignature(signature);
        const QString printed = output.text();
        QVERIFY(verified);
        // The test runner prints the other loggers' lines to the same output.
        QStringList lines;
        for (const QString& line : printed.split(u'\n', Qt::SkipEmptyParts)) {
            if (!line.startsWith(u"QINFO") && !line.startsWith(u"QDEBUG") && !line.startsWith(u"QWARN")) {
                lines.append(line);
            }
        }
        const QString base = QString::fromLatin1(QByteArray(authenticatorData.rawData() + hash).toBase64());
        QCOMPARE(lines,
            (QStringList { QStringLiteral("No sigBase found during verification"), QStringLiteral("!!!sigBase ") + base,
                QStringLiteral("Attestation derived public key: ") + QString::fromLatin1(keyPair.publicKey().toBase64())
                    + u' ' }));
        for (const LogEntry& entry : LogStore::shared().entries(QDateTime())) {
            QVERIFY2(!entry.message.contains(u"sigBase") && !entry.message.contains(base), qPrintable(entry.message));
        }
    }
};

QTEST_GUILESS_MAIN(TestPasskeyAttestation)
#include "TestPasskeyAttestation.moc"
