#include <QTest>

#include "base/LogStore.h"
#include "core/Crypto/AesKeys.h"
#include "core/Crypto/PEM.h"
#include "core/Crypto/RsaError.h"
#include "tests/support/RsaTestKeys.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;

namespace {

const PEM::PublicKey fixturePublicKey { QString::fromLatin1(test::RsaPublicKey) };

PEM::PrivateKey fixturePrivateKey()
{
    return PEM::privateKeyFromString(QString::fromLatin1(test::RsaPrivateKeyPkcs1));
}

QStringList pemLogMessages()
{
    QStringList messages;
    for (const LogEntry& entry : LogStore::shared().entries(QDateTime::fromSecsSinceEpoch(0))) {
        messages << logLevelName(entry.level) + QStringLiteral(" ") + entry.message;
    }
    return messages;
}

QByteArray base64Body(const QString& pem)
{
    QStringList lines = pem.split(u'\n');
    return QByteArray::fromBase64(lines.mid(1, lines.size() - 2).join(QString()).toLatin1());
}

} // namespace

class TestPEM : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    // Agreement with an independent implementation: its signature and its ciphertext.
    void matchesTheReferenceTool()
    {
        const QByteArray signature = PEM::sign(fixturePrivateKey(), "challenge");
        QCOMPARE(signature, QByteArray::fromBase64(test::RsaSignatureOfChallenge));
        QCOMPARE(PEM::sign(fixturePrivateKey(), "challenge"), signature);

        const Encrypted<ContentEncryptionKey> cek(QByteArray::fromBase64(test::RsaCiphertextOfCek));
        QCOMPARE(PEM::decrypt(fixturePrivateKey(), cek).rawValue(), QByteArray("0123456789abcdef0123456789abcdef"));

        // The bare key of the public key text is the PKCS #1 RSAPublicKey inside the SubjectPublicKeyInfo.
        const QByteArray pkcs1 = PEM::toPKCS1DER(fixturePublicKey);
        QCOMPARE(pkcs1, base64Body(QString::fromLatin1(test::RsaPublicKeyPkcs1Armour)));
        QVERIFY(base64Body(fixturePublicKey.rawValue()).endsWith(pkcs1));
    }

    void generatedPairLayoutAndRoundTrip()
    {
        const PEM::KeyPair pair = PEM::generateKeyPair();

        const QString publicText = pair.publicKey.rawValue();
        QVERIFY(publicText.startsWith(QStringLiteral("-----BEGIN PUBLIC KEY-----\n")));
        QVERIFY(publicText.endsWith(QStringLiteral("\n-----END PUBLIC KEY-----")));
        QVERIFY(!publicText.contains(u'\r'));
        const QStringList lines = publicText.split(u'\n');
        for (const QString& line : lines.mid(1, lines.size() - 2)) {
            QVERIFY(line.size() <= 64);
        }
        QCOMPARE(lines.at(1).size(), 64);

        const QByteArray privateBytes = pair.privateKey.rawValue();
        QCOMPARE(privateBytes.size() % 2, 0);
        const QString privateText
            = QString::fromUtf16(reinterpret_cast<const char16_t*>(privateBytes.constData()), privateBytes.size() / 2);
        QVERIFY(privateText.startsWith(QStringLiteral("-----BEGIN RSA PRIVATE KEY-----\n")));
        QVERIFY(privateText.endsWith(QStringLiteral("\n-----END RSA PRIVATE KEY-----")));
        QCOMPARE(PEM::privateKeyFromString(privateText), pair.privateKey);
        // PKCS #1: SEQUENCE { version 0, modulus ... } with no algorithm identifier in between.
        const QByteArray der = base64Body(privateText);
        QCOMPARE(der.mid(4, 4).toHex(), QByteArray("02010002"));

        const auto cek = makeAESKey<ContentEncryptionKey>();
        const Encrypted<ContentEncryptionKey> encrypted = PEM::encrypt(pair.publicKey, cek);
        QCOMPARE(encrypted.rawValue().size(), 512);
        QCOMPARE(PEM::decrypt(pair.privateKey, encrypted), cek);
        QCOMPARE(PEM::sign(pair.privateKey, "x").size(), 512);
        QCOMPARE(PEM::toPKCS1DER(pair.publicKey).size() > 512, true);
    }

    void carriageReturnsAreIgnored()
    {
        const PEM::PublicKey crlf(QString(fixturePublicKey.rawValue()).replace(u'\n', QStringLiteral("\r\n")));
        QCOMPARE(PEM::toPKCS1DER(crlf), PEM::toPKCS1DER(fixturePublicKey));
        const Encrypted<QByteArray> encrypted = PEM::encrypt(crlf, QByteArray("item key"));
        QCOMPARE(PEM::decrypt(fixturePrivateKey(), encrypted), QByteArray("item key"));

        const QString crlfPrivate
            = QString::fromLatin1(test::RsaPrivateKeyPkcs1).replace(u'\n', QStringLiteral("\r\n"));
        QCOMPARE(PEM::sign(PEM::privateKeyFromString(crlfPrivate), "challenge"),
            QByteArray::fromBase64(test::RsaSignatureOfChallenge));
    }

    void privateKeyUnderGenericArmourIsAccepted()
    {
        const auto pkcs8 = PEM::privateKeyFromString(QString::fromLatin1(test::RsaPrivateKeyPkcs8));
        QCOMPARE(PEM::sign(pkcs8, "challenge"), QByteArray::fromBase64(test::RsaSignatureOfChallenge));
    }

    void refusedKeyTexts_data()
    {
        QTest::addColumn<QString>("publicText");
        const QString good = QString::fromLatin1(test::RsaPublicKey);
        QTest::newRow("no line feed after the begin line")
            << QString(good).replace(QStringLiteral("KEY-----\n"), QStringLiteral("KEY-----"));
        QTest::newRow("rsa public key armour") << QString::fromLatin1(test::RsaPublicKeyPkcs1Armour);
        QTest::newRow("no end line") << good.left(good.lastIndexOf(u'\n'));
        QTest::newRow("private key text") << QString::fromLatin1(test::RsaPrivateKeyPkcs1);
        QTest::newRow("empty") << QString();
        QTest::newRow("garbage body") << QStringLiteral("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----");
    }

    void refusedKeyTexts()
    {
        QFETCH(QString, publicText);
        QCOMPARE(test::thrownCode<RsaError>([&] { PEM::toPKCS1DER(PEM::PublicKey(publicText)); }),
            std::optional(RsaErrorCode::InvalidKey));
        QVERIFY(pemLogMessages().isEmpty());
        QCOMPARE(test::thrownCode<RsaError>([&] { PEM::encrypt(PEM::PublicKey(publicText), QByteArray("x")); }),
            std::optional(RsaErrorCode::InvalidKey));
        QCOMPARE(pemLogMessages(),
            QStringList { QStringLiteral("Error PEM.PublicKey: Failed to encrypt <private>: <private>") });
    }

    void refusedPrivateKeys_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = fixturePrivateKey().rawValue();
        QTest::newRow("odd byte count") << good.left(good.size() - 1);
        QTest::newRow("unpaired surrogate") << QByteArray::fromHex("00d8") + good;
        QTest::newRow("utf-8 text") << QByteArray(test::RsaPrivateKeyPkcs1);
        QTest::newRow("public key text")
            << PEM::privateKeyFromString(QString::fromLatin1(test::RsaPublicKey)).rawValue();
    }

    void refusedPrivateKeys()
    {
        QFETCH(QByteArray, bytes);
        const PEM::PrivateKey key(bytes);
        QCOMPARE(
            test::thrownCode<RsaError>([&] { PEM::sign(key, "challenge"); }), std::optional(RsaErrorCode::InvalidKey));
        QCOMPARE(test::thrownCode<RsaError>([&] { PEM::decrypt(key, Encrypted<QByteArray>(QByteArray(512, 1))); }),
            std::optional(RsaErrorCode::InvalidKey));
    }

    // Whatever is wrong with a ciphertext, the caller and the log see one and the same failure.
    void everyDecryptionFailureLooksAlike_data()
    {
        QTest::addColumn<QByteArray>("ciphertext");
        QTest::addColumn<QString>("privateText");
        const QByteArray good = QByteArray::fromBase64(test::RsaCiphertextOfCek);
        QByteArray changed = good;
        changed[100] = char(changed[100] ^ 1);
        const QString fixture = QString::fromLatin1(test::RsaPrivateKeyPkcs1);

        QTest::newRow("other private key") << good << QString::fromLatin1(test::OtherRsaPrivateKey);
        QTest::newRow("changed byte") << changed << fixture;
        QTest::newRow("empty") << QByteArray() << fixture;
        QTest::newRow("short") << good.left(511) << fixture;
        QTest::newRow("long") << good + '\0' << fixture;
        QTest::newRow("zeros") << QByteArray(512, '\0') << fixture;
        QTest::newRow("above the modulus") << QByteArray(512, '\xff') << fixture;
    }

    void everyDecryptionFailureLooksAlike()
    {
        QFETCH(QByteArray, ciphertext);
        QFETCH(QString, privateText);
        try {
            PEM::decrypt(PEM::privateKeyFromString(privateText), Encrypted<AESKey>(ciphertext));
            QFAIL("decrypted");
        } catch (const RsaError& error) {
            QCOMPARE(error.code(), RsaErrorCode::DecryptionFailed);
            QCOMPARE(error.userMessage(), RsaError(RsaErrorCode::DecryptionFailed).userMessage());
        }
        QCOMPARE(pemLogMessages(),
            QStringList { QStringLiteral("Error PEM.PrivateKey: Failed to decrypt <private>: <private>") });
    }

    void plaintextTooLongForTheKey()
    {
        QVERIFY(PEM::encrypt(fixturePublicKey, QByteArray(501, 'a')).rawValue().size() == 512);
        QCOMPARE(test::thrownCode<RsaError>([&] { PEM::encrypt(fixturePublicKey, QByteArray(502, 'a')); }),
            std::optional(RsaErrorCode::EncryptionFailed));
    }
};

QTEST_GUILESS_MAIN(TestPEM)
#include "TestPEM.moc"
