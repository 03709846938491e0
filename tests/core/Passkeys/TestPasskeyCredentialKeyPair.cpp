#include <thread>
#include <vector>

#include <QTest>

#include "base/LogStore.h"
#include "core/Crypto/CryptoError.h"
#include "core/Crypto/RsaError.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Passkeys/PasskeyCredentialKeyPair.h"
#include "tests/core/Passkeys/OpenSslCommand.h"
#include "tests/support/LogLines.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;

namespace {

using Algorithm = COSEAlgorithmIdentifier;

// RFC 8032 section 7.1, TEST 1.
const QByteArray pairEd25519Secret
    = QByteArray::fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
const QByteArray pairEd25519Public
    = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const QByteArray ed25519EmptySignature = QByteArray::fromHex(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
    "655141438e7a100b");

// RFC 6979 appendix A.2.5: the P-256 private key and its public point.
const QByteArray p256Scalar = QByteArray::fromHex("c9afa9d845ba75166b5c215767b1d6934e50c3db36e89b127b8a622b120f6721");
const QByteArray pairP256X = QByteArray::fromHex("60fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6");
const QByteArray pairP256Y = QByteArray::fromHex("7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299");
// The same scalar as PKCS #8 without the public key, as SEC1, and as PKCS #8 on secp256k1.
const QByteArray pairP256Pkcs8
    = QByteArray::fromHex("308141020100301306072a8648ce3d020106082a8648ce3d030107042730250201010420") + p256Scalar;
const QByteArray p256Sec1
    = QByteArray::fromHex("30310201010420") + p256Scalar + QByteArray::fromHex("a00a06082a8648ce3d030107");
const QByteArray k256Pkcs8
    = QByteArray::fromHex("303e020100301006072a8648ce3d020106052b8104000a042730250201010420") + p256Scalar;

const QByteArray spkiP256Header = QByteArray::fromHex("3059301306072a8648ce3d020106082a8648ce3d03010703420004");

} // namespace

class TestPasskeyCredentialKeyPair : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void algorithmRawValues_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<Algorithm>("algorithm");
        QTest::addColumn<qint64>("written");
        QTest::newRow("-8") << qint64(-8) << Algorithm::ed25519 << qint64(-8);
        QTest::newRow("-7") << qint64(-7) << Algorithm::es256 << qint64(-7);
        QTest::newRow("-257") << qint64(-257) << Algorithm::rs256 << qint64(-257);
        QTest::newRow("3") << qint64(3) << Algorithm::unsupported << qint64(0);
        QTest::newRow("0") << qint64(0) << Algorithm::unsupported << qint64(0);
        QTest::newRow("7") << qint64(7) << Algorithm::unsupported << qint64(0);
    }
    void algorithmRawValues()
    {
        QFETCH(qint64, raw);
        QFETCH(Algorithm, algorithm);
        QFETCH(qint64, written);
        QCOMPARE(json::decode<Algorithm>(QJsonValue(raw)), algorithm);
        QCOMPARE(json::encode(algorithm), QJsonValue(written));
    }

    // New keys of every algorithm in their stored forms, each signature checked by the openssl command.
    void generatedPairs_data()
    {
        QTest::addColumn<Algorithm>("algorithm");
        QTest::addColumn<int>("publicKeySize");
        QTest::newRow("es256") << Algorithm::es256 << 91;
        QTest::newRow("ed25519") << Algorithm::ed25519 << 32;
        QTest::newRow("rs256") << Algorithm::rs256 << 270;
    }
    void generatedPairs()
    {
        QFETCH(Algorithm, algorithm);
        QFETCH(int, publicKeySize);

        const PasskeyCredentialKeyPair pair(algorithm);
        QCOMPARE(pair.algorithm(), algorithm);
        const QByteArray publicKey = pair.publicKey();
        QCOMPARE(publicKey.size(), publicKeySize);
        const QByteArray data("authenticator data and client data hash");
        const QByteArray signature = pair.sign(data);
        QVERIFY(test::openssl::verifies(algorithm, publicKey, data, signature));

        // Rebuilt from its stored bytes, the pair is the same key.
        const PasskeyCredentialKeyPair stored(algorithm, pair.privateKey());
        QCOMPARE(stored, pair);
        QCOMPARE(stored.publicKey(), publicKey);

        switch (algorithm) {
        case Algorithm::es256:
            // PKCS #8 PrivateKeyInfo naming P-256, with an inner ECPrivateKey without parameters and
            // with the public point at its end.
            QCOMPARE(pair.privateKey().size(), 138);
            QVERIFY(pair.privateKey().startsWith(
                QByteArray::fromHex("308187020100301306072a8648ce3d020106082a8648ce3d030107046d306b0201010420")));
            QCOMPARE(pair.privateKey().mid(68, 5), QByteArray::fromHex("a144034200"));
            QCOMPARE(pair.privateKey().right(65), publicKey.right(65));
            QVERIFY(publicKey.startsWith(spkiP256Header));
            QVERIFY(signature.size() <= 72);
            QCOMPARE(signature.at(0), '\x30');
            QCOMPARE(test::openssl::derivedPublicKey(algorithm, pair.privateKey()), publicKey);
            break;
        case Algorithm::ed25519:
            QCOMPARE(pair.privateKey().size(), 32);
            QCOMPARE(signature.size(), 64);
            break;
        case Algorithm::rs256:
            // PKCS #1 RSAPrivateKey: version 0, then a 2048-bit modulus; the public exponent 65537.
            QCOMPARE(pair.privateKey().mid(4, 8), QByteArray::fromHex("0201000282010100"));
            QVERIFY(publicKey.endsWith(QByteArray::fromHex("0203010001")));
            QCOMPARE(signature.size(), 256);
            QCOMPARE(test::openssl::derivedPublicKey(algorithm, pair.privateKey()), publicKey);
            break;
        case Algorithm::unsupported:
            QFAIL("no key");
        }
        // The check above would catch a wrong signature: a changed message does not verify.
        QVERIFY(!test::openssl::verifies(algorithm, publicKey, data + '.', signature));
    }

    void ed25519GoldenVector()
    {
        const PasskeyCredentialKeyPair pair(Algorithm::ed25519, pairEd25519Secret);
        QCOMPARE(pair.publicKey().toHex(), pairEd25519Public.toHex());
        QCOMPARE(pair.sign(QByteArray()).toHex(), ed25519EmptySignature.toHex());
        // The openssl 3.0 command cannot read an empty message (pkeyutl refuses to allocate 0 bytes), so
        // the empty message is checked against the RFC's bytes and the command checks another one.
        const QByteArray data("x");
        QVERIFY(test::openssl::verifies(Algorithm::ed25519, pairEd25519Public, data, pair.sign(data)));
    }

    void es256ReadsPkcs8AndSec1OnP256Only_data()
    {
        QTest::addColumn<QByteArray>("privateKey");
        QTest::newRow("PKCS #8 without public key") << pairP256Pkcs8;
        QTest::newRow("SEC1") << p256Sec1;
    }
    void es256ReadsPkcs8AndSec1OnP256Only()
    {
        QFETCH(QByteArray, privateKey);
        const PasskeyCredentialKeyPair pair(Algorithm::es256, privateKey);
        const QByteArray publicKey = pair.publicKey();
        QCOMPARE(publicKey.toHex(), QByteArray(spkiP256Header + pairP256X + pairP256Y).toHex());
        const QByteArray data("data");
        QVERIFY(test::openssl::verifies(Algorithm::es256, publicKey, data, pair.sign(data)));

        const PasskeyCredentialKeyPair otherCurve(Algorithm::es256, k256Pkcs8);
        QCOMPARE(test::thrownCode<CryptoError>([&] { otherCurve.publicKey(); }), CryptoErrorCode::InvalidParameter);
        QCOMPARE(test::thrownCode<CryptoError>([&] { otherCurve.sign(data); }), CryptoErrorCode::InvalidParameter);
    }

    // Bytes of another algorithm build a pair; using it fails with the key library's error.
    void mismatchedBytesFailOnUse()
    {
        const PasskeyCredentialKeyPair es256(Algorithm::es256, pairEd25519Secret);
        QCOMPARE(es256.privateKey(), pairEd25519Secret);
        QVERIFY(test::thrownCode<CryptoError>([&] { es256.publicKey(); }));
        QVERIFY(test::thrownCode<CryptoError>([&] { es256.sign("x"); }));

        const PasskeyCredentialKeyPair rs256(Algorithm::rs256, pairP256Pkcs8);
        QCOMPARE(test::thrownCode<RsaError>([&] { rs256.publicKey(); }), RsaErrorCode::InvalidKey);
        QCOMPARE(test::thrownCode<RsaError>([&] { rs256.sign("x"); }), RsaErrorCode::InvalidKey);

        const PasskeyCredentialKeyPair ed25519(Algorithm::ed25519, pairP256Pkcs8);
        QCOMPARE(test::thrownCode<CryptoError>([&] { ed25519.publicKey(); }), CryptoErrorCode::IncorrectKeySize);
        QCOMPARE(test::thrownCode<CryptoError>([&] { ed25519.sign({}); }), CryptoErrorCode::IncorrectKeySize);
        const PasskeyCredentialKeyPair empty(Algorithm::es256, QByteArray());
        QVERIFY(test::thrownCode<CryptoError>([&] { empty.sign("x"); }));
    }

    void unsupportedFailsEveryOperation()
    {
        using Code = PasskeyCredentialKeyPair::Error::Code;
        QCOMPARE(test::thrownCode<PasskeyCredentialKeyPair::Error>(
                     [] { PasskeyCredentialKeyPair { Algorithm::unsupported }; }),
            Code::unsupportedAlgorithm);
        const PasskeyCredentialKeyPair pair(Algorithm::unsupported, pairEd25519Secret);
        QCOMPARE(
            test::thrownCode<PasskeyCredentialKeyPair::Error>([&] { pair.publicKey(); }), Code::unsupportedAlgorithm);
        QVERIFY(test::logLines(u"Generic").isEmpty());

        QCOMPARE(
            test::thrownCode<PasskeyCredentialKeyPair::Error>([&] { pair.sign("x"); }), Code::unsupportedAlgorithm);
        QCOMPARE(test::logLines(u"Generic", LogLevel::Error),
            QStringList { QStringLiteral("Unsupported algorithm in CredPasskey") });
    }

    void signingIsTracedInTheKeyPairLog()
    {
        PasskeyCredentialKeyPair(Algorithm::ed25519, pairEd25519Secret).sign("x");
        QCOMPARE(test::logLines(u"KeyPair"),
            QStringList { QStringLiteral("🔏 Starting signature process with ed25519 algorithm...") });
    }

    // Keys are read by decoders kept for reuse: keys of both curves' forms, RSA keys and bytes that do
    // not parse, read in turn on several threads, each give their own public key or their own error.
    void keysReadInTurnOnSeveralThreadsStayApart()
    {
        struct Case {
            PasskeyCredentialKeyPair pair;
            std::optional<QByteArray> publicKey;
        };
        std::vector<Case> cases;
        for (int i = 0; i < 3; ++i) {
            const PasskeyCredentialKeyPair made(Algorithm::es256);
            cases.push_back({ made, test::openssl::derivedPublicKey(Algorithm::es256, made.privateKey()) });
        }
        const PasskeyCredentialKeyPair rsa(Algorithm::rs256);
        cases.push_back({ rsa, test::openssl::derivedPublicKey(Algorithm::rs256, rsa.privateKey()) });
        cases.push_back(
            { PasskeyCredentialKeyPair(Algorithm::es256, p256Sec1), spkiP256Header + pairP256X + pairP256Y });
        cases.push_back(
            { PasskeyCredentialKeyPair(Algorithm::es256, pairP256Pkcs8), spkiP256Header + pairP256X + pairP256Y });
        cases.push_back({ PasskeyCredentialKeyPair(Algorithm::es256, k256Pkcs8), std::nullopt });
        cases.push_back(
            { PasskeyCredentialKeyPair(Algorithm::es256, cases[0].pair.privateKey().chopped(1)), std::nullopt });
        cases.push_back({ PasskeyCredentialKeyPair(Algorithm::rs256, cases[1].pair.privateKey()), std::nullopt });
        for (int i = 0; i < 4; ++i) {
            QVERIFY(cases[size_t(i)].publicKey);
        }

        std::vector<int> wrong(4, 0);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < wrong.size(); ++t) {
            threads.emplace_back([&cases, &count = wrong[t], t] {
                for (size_t round = 0; round < 40; ++round) {
                    const Case& tried = cases[(round + t) % cases.size()];
                    std::optional<QByteArray> read;
                    try {
                        read = tried.pair.publicKey();
                    } catch (const std::exception&) {
                    }
                    count += read != tried.publicKey ? 1 : 0;
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        QCOMPARE(wrong, std::vector<int>(4, 0));
    }

    void equality()
    {
        const PasskeyCredentialKeyPair pair(Algorithm::ed25519, pairEd25519Secret);
        QVERIFY(pair == PasskeyCredentialKeyPair(Algorithm::ed25519, pairEd25519Secret));
        QVERIFY(pair != PasskeyCredentialKeyPair(Algorithm::es256, pairEd25519Secret));
        QVERIFY(pair != PasskeyCredentialKeyPair(Algorithm::ed25519, pairEd25519Public));
    }
};

QTEST_GUILESS_MAIN(TestPasskeyCredentialKeyPair)
#include "TestPasskeyCredentialKeyPair.moc"
