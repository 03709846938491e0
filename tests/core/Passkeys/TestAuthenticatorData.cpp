#include <QTest>

#include "base/LogStore.h"
#include "core/Crypto/CryptoError.h"
#include "core/Crypto/RsaError.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Passkeys/AuthenticatorData.h"
#include "core/Passkeys/PasskeyCredentialKeyPair.h"
#include "tests/core/Passkeys/OpenSslCommand.h"
#include "tests/support/LogLines.h"
#include "tests/support/RsaTestKeys.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;

namespace {

using Algorithm = COSEAlgorithmIdentifier;
using Flag = AuthenticatorData::Flag;

const QByteArray exampleComHash
    = QByteArray::fromHex("a379a6f6eeafb9a55e378c118034e2751e682fab9f2d30ab13d2125586ce1947");
const QByteArray aaguidBytes = QByteArray::fromHex("e1e262d9353445acb848ced4e5fe3eca");
const QByteArray credentialId = QByteArray::fromHex("00112233445566778899aabbccddeeff");

// RFC 6979 A.2.5's P-256 key (PKCS #8 without public key) and its point; RFC 8032 7.1 TEST 1's key.
const QByteArray p256Pkcs8
    = QByteArray::fromHex("308141020100301306072a8648ce3d020106082a8648ce3d030107042730250201010420"
                          "c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721");
const QByteArray p256X = QByteArray::fromHex("60fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6");
const QByteArray p256Y = QByteArray::fromHex("7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299");
const QByteArray ed25519Secret
    = QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
const QByteArray ed25519Public
    = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");

QByteArray pemBody(const char* pem)
{
    QList<QByteArray> lines = QByteArray(pem).split('\n');
    lines.removeIf([](const QByteArray& line) { return line.startsWith("-----"); });
    return QByteArray::fromBase64(lines.join());
}

QByteArray bytes(std::initializer_list<QByteArray> parts)
{
    QByteArray result;
    for (const QByteArray& part : parts) {
        result += part;
    }
    return result;
}

} // namespace

class TestAuthenticatorData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void assertionData()
    {
        const AuthenticatorData data(QStringLiteral("example.com"));
        QCOMPARE(data.rawData().toHex(), bytes({ exampleComHash, QByteArray::fromHex("1d00000000") }).toHex());
        QCOMPARE(data.rawRepresentation(), data.rawData());
        QCOMPARE(data.flags(),
            AuthenticatorData::Flags(
                { Flag::userPresented, Flag::userVerified, Flag::backupEligible, Flag::backupStatus }));
        QCOMPARE(data.counter(), 0u);
        QCOMPARE(data.aaguid().uuidString(), QStringLiteral("e1e262d9-3534-45ac-b848-ced4e5fe3eca"));
        QCOMPARE(test::logLines(u"KeyPair", LogLevel::Info),
            QStringList { QStringLiteral("Total assertion authenticator data len: 37 bytes") });
        // The relying-party id is hashed as given, letter case included.
        QVERIFY(AuthenticatorData(QStringLiteral("Example.com")).rpIdHash() != exampleComHash);
        // Authenticator data travels as one Base64 string of its bytes.
        QCOMPARE(json::encode(data), QJsonValue(QString::fromLatin1(data.rawData().toBase64())));
        // The flags alone are their byte.
        QCOMPARE(json::encode(data.flags()), QJsonValue(0x1D));
    }

    // Without all three of id, key and algorithm no attested data is written, and the flag that
    // announces it stays clear.
    void incompleteRegistrationGivesAssertionData_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("id");
        QTest::addColumn<std::optional<QByteArray>>("key");
        QTest::addColumn<std::optional<Algorithm>>("algorithm");
        const std::optional<QByteArray> none;
        QTest::newRow("id only") << std::optional(credentialId) << none << std::optional<Algorithm>();
        QTest::newRow("no algorithm") << std::optional(credentialId) << std::optional(ed25519Public)
                                      << std::optional<Algorithm>();
        QTest::newRow("no id") << none << std::optional(ed25519Public) << std::optional(Algorithm::ed25519);
        QTest::newRow("unsupported without id and key") << none << none << std::optional(Algorithm::unsupported);
    }
    void incompleteRegistrationGivesAssertionData()
    {
        QFETCH(std::optional<QByteArray>, id);
        QFETCH(std::optional<QByteArray>, key);
        QFETCH(std::optional<Algorithm>, algorithm);
        const AuthenticatorData data(QStringLiteral("example.com"), id, key, algorithm);
        QCOMPARE(data.rawData().toHex(), bytes({ exampleComHash, QByteArray::fromHex("1d00000000") }).toHex());
        QCOMPARE(data.credentialID(), id);
        QCOMPARE(data.publicKey(), key);
        QCOMPARE(data.publicKeyAlg(), algorithm);
    }

    // Registration data with the COSE key of each algorithm, byte for byte; the packed signature over
    // it is checked by the openssl command.
    void registrationData_data()
    {
        QTest::addColumn<Algorithm>("algorithm");
        QTest::addColumn<QByteArray>("privateKey");
        QTest::addColumn<QByteArray>("coseKey");

        QTest::newRow("es256") << Algorithm::es256 << p256Pkcs8
                               << bytes({ QByteArray::fromHex("a5010203262001215820"), p256X,
                                      QByteArray::fromHex("225820"), p256Y });
        QTest::newRow("ed25519") << Algorithm::ed25519 << ed25519Secret
                                 << bytes({ QByteArray::fromHex("a4010103272006215820"), ed25519Public });
        const PasskeyCredentialKeyPair rsa(Algorithm::rs256);
        const QByteArray rsaPublic = rsa.publicKey();
        QTest::newRow("rs256") << Algorithm::rs256 << rsa.privateKey()
                               << bytes({ QByteArray::fromHex("a401030339010020590100"), rsaPublic.mid(9, 256),
                                      QByteArray::fromHex("2143010001") });
    }
    void registrationData()
    {
        QFETCH(Algorithm, algorithm);
        QFETCH(QByteArray, privateKey);
        QFETCH(QByteArray, coseKey);

        const PasskeyCredentialKeyPair pair(algorithm, privateKey);
        const AuthenticatorData data(QStringLiteral("example.com"), credentialId, pair.publicKey(), algorithm);
        const QByteArray expected = bytes({ exampleComHash, QByteArray::fromHex("5d00000000"), aaguidBytes,
            QByteArray::fromHex("0010"), credentialId, coseKey });
        QCOMPARE(data.rawData().toHex(), expected.toHex());
        QVERIFY(data.flags().testFlag(Flag::attestedData));
        QCOMPARE(data.flags().toInt(), 0x5Du);
        QCOMPARE(json::encode(data.flags()), QJsonValue(0x5D));
        QCOMPARE(test::logLines(u"KeyPair", LogLevel::Info),
            QStringList { QStringLiteral("Total assertion authenticator data len: %1 bytes").arg(expected.size()) });

        const QByteArray clientDataHash(32, '\x42');
        const QByteArray signature = pair.packedSignature(data, clientDataHash);
        QVERIFY(test::openssl::verifies(algorithm, pair.publicKey(), data.rawData() + clientDataHash, signature));
    }

    void goldenSizes()
    {
        const QByteArray spki = PasskeyCredentialKeyPair(Algorithm::es256, p256Pkcs8).publicKey();
        QCOMPARE(
            AuthenticatorData(QStringLiteral("example.com"), credentialId, spki, Algorithm::es256).rawData().size(),
            148);
        // An uncompressed point and bare X‖Y give the same COSE key as the SubjectPublicKeyInfo.
        const QByteArray fromSpki
            = AuthenticatorData(QStringLiteral("a"), credentialId, spki, Algorithm::es256).rawData();
        QCOMPARE(
            AuthenticatorData(QStringLiteral("a"), credentialId, spki.right(65), Algorithm::es256).rawData(), fromSpki);
        QCOMPARE(
            AuthenticatorData(QStringLiteral("a"), credentialId, spki.right(64), Algorithm::es256).rawData(), fromSpki);

        const QByteArray ed
            = AuthenticatorData(QStringLiteral("a"), credentialId, ed25519Public, Algorithm::ed25519).rawData();
        QCOMPARE(ed.size(), 37 + 16 + 2 + 16 + 42);
        QCOMPARE(test::logLines(u"KeyPair", LogLevel::Error),
            QStringList { QStringLiteral("Reaching ed25519 COSE encoding") });

        const QByteArray longId(0xFFFF, 'i');
        const QByteArray longest
            = AuthenticatorData(QStringLiteral("a"), longId, ed25519Public, Algorithm::ed25519).rawData();
        QCOMPARE(longest.mid(53, 2), QByteArray::fromHex("ffff"));
    }

    // Input the fixed layout cannot describe fails with the key-size error instead of writing a
    // wrong length field or a COSE key cut from the wrong bytes.
    void sizesTheLayoutCannotHoldFail_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<Algorithm>("algorithm");
        QTest::newRow("id of 65536 bytes") << QByteArray(0x10000, 'i') << ed25519Public << Algorithm::ed25519;
        QTest::newRow("es256 key of 90 bytes") << credentialId << QByteArray(90, '\1') << Algorithm::es256;
        QTest::newRow("es256 key of 32 bytes") << credentialId << ed25519Public << Algorithm::es256;
        QTest::newRow("ed25519 key of 31 bytes") << credentialId << ed25519Public.left(31) << Algorithm::ed25519;
        QTest::newRow("ed25519 key of 91 bytes") << credentialId << QByteArray(91, '\1') << Algorithm::ed25519;
    }
    void sizesTheLayoutCannotHoldFail()
    {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, key);
        QFETCH(Algorithm, algorithm);
        QCOMPARE(test::thrownCode<CryptoError>([&] { AuthenticatorData(QStringLiteral("a"), id, key, algorithm); }),
            CryptoErrorCode::IncorrectKeySize);
    }

    void rsaKeysOfAnotherShapeFail()
    {
        // A 4096-bit key imports, but its PKCS #1 form is not the 270 bytes the COSE key is cut from.
        const QByteArray large = pemBody(test::RsaPublicKeyPkcs1Armour);
        QCOMPARE(test::thrownCode<CryptoError>(
                     [&] { AuthenticatorData(QStringLiteral("a"), credentialId, large, Algorithm::rs256); }),
            CryptoErrorCode::IncorrectKeySize);
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error), QStringList { QStringLiteral("Wrong key format") });

        LogStore::shared().clear();
        QCOMPARE(test::thrownCode<RsaError>(
                     [&] { AuthenticatorData(QStringLiteral("a"), credentialId, ed25519Public, Algorithm::rs256); }),
            RsaErrorCode::InvalidKey);
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error),
            QStringList { QStringLiteral("Failed to create SecKey from DER key data") });
    }

    void unsupportedAlgorithmWithKeyFails()
    {
        QCOMPARE(test::thrownCode<PasskeyCredentialKeyPairError>([] {
            AuthenticatorData(QStringLiteral("a"), credentialId, ed25519Public, Algorithm::unsupported);
        }),
            PasskeyCredentialKeyPairErrorCode::unsupportedAlgorithm);
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error),
            QStringList { QStringLiteral("unsupported alg found during public key cbor encoding") });
    }
};

QTEST_GUILESS_MAIN(TestAuthenticatorData)
#include "TestAuthenticatorData.moc"
