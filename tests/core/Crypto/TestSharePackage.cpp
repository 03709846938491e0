#include <QTest>

#include "base/LogStore.h"
#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/RsaError.h"
#include "core/Crypto/SharePackage.h"
#include "tests/support/RsaTestKeys.h"

using namespace quillmar;

namespace {

const PEM::PublicKey recipientPublicKey { QString::fromLatin1(test::RsaPublicKey) };

// The opened vault key of a session, as the vault code holds it.
struct OpenedVaultKey {
    KeyEncryptionKey KEK;
    ContentEncryptionKey CEK;
    PEM::PrivateKey privateKey;
    Nonce nonce;
};

OpenedVaultKey recipientVault()
{
    return { makeAESKey<KeyEncryptionKey>(), makeAESKey<ContentEncryptionKey>(),
        PEM::privateKeyFromString(QString::fromLatin1(test::RsaPrivateKeyPkcs1)), makeNonce() };
}

QStringList shareLogMessages()
{
    QStringList messages;
    for (const LogEntry& entry : LogStore::shared().entries(QDateTime::fromSecsSinceEpoch(0))) {
        messages << entry.category + QStringLiteral(": ") + entry.message;
    }
    return messages;
}

} // namespace

class TestSharePackage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void jsonFormsRoundTrip()
    {
        const auto cek = makeAESKey<ContentEncryptionKey>();
        const auto itemKey = makeAESKey<AESKey>();

        const SharePackage owned(encryptAESKeyUnderCEK(cek, itemKey, makeNonce()));
        const QJsonObject ownedJson = owned.toJson();
        QCOMPARE(ownedJson.value("rsa"), QJsonValue(QString("")));
        QVERIFY(ownedJson.value("aes").toObject().contains("encryptedData"));
        QCOMPARE(SharePackage::fromJson(ownedJson), owned);

        const SharePackage shared(PEM::encrypt(recipientPublicKey, itemKey));
        const QJsonObject sharedJson = shared.toJson();
        QCOMPARE(sharedJson.value("aes"), QJsonValue(QString("")));
        QCOMPARE(QByteArray::fromBase64(sharedJson.value("rsa").toString().toLatin1()).size(), 512);
        QCOMPARE(SharePackage::fromJson(sharedJson), shared);
        QCOMPARE(shareLogMessages().size(), 1); // the "aes" attempt of the shared form

        // A package with both forms valid is owned.
        QJsonObject both = ownedJson;
        both.insert("rsa", sharedJson.value("rsa"));
        QVERIFY(std::holds_alternative<SharePackage::Owned>(SharePackage::fromJson(both).type()));
    }

    void decodingFallsBackToRsaAndLogs_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("only rsa") << QByteArray(R"({"rsa":"AAEC"})") << true;
        QTest::newRow("both empty") << QByteArray(R"({"aes":"","rsa":""})") << true;
        QTest::newRow("neither") << QByteArray(R"({})") << false;
        QTest::newRow("rsa not text") << QByteArray(R"({"aes":{},"rsa":5})") << false;
    }

    void decodingFallsBackToRsaAndLogs()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const QString aesFailure = QStringLiteral("Vault: Failed to decode AES key. Tring RSA key... <private>");
        if (decodes) {
            const auto package = json::decodeFromBytes<SharePackage>(json);
            QVERIFY(std::holds_alternative<SharePackage::Shared>(package.type()));
            QCOMPARE(shareLogMessages(), QStringList { aesFailure });
        } else {
            try {
                json::decodeFromBytes<SharePackage>(json);
                QFAIL("decoded");
            } catch (const DecodingError& error) {
                // The error of the second attempt, which names the "rsa" key.
                QVERIFY2(error.userMessage().contains(QStringLiteral("rsa")), qPrintable(error.userMessage()));
            }
            QCOMPARE(shareLogMessages(),
                (QStringList { aesFailure, QStringLiteral("Vault: Failed to decode RSA key <private>") }));
        }
    }

    void acceptShareReSealsUnderTheCek()
    {
        const OpenedVaultKey vault = recipientVault();
        const auto itemKey = makeAESKey<AESKey>();
        const Encrypted<AESKey> rsa = PEM::encrypt(recipientPublicKey, itemKey);

        const GCMObject<AESKey> first = SharePackage::acceptShare(rsa, vault);
        const GCMObject<AESKey> second = SharePackage::acceptShare(rsa, vault.privateKey, vault.CEK);
        QVERIFY(first.nonce() != second.nonce());
        QVERIFY(first.encryptedData() != second.encryptedData());
        QCOMPARE(first.extraAuthenticatedData(), std::optional<QByteArray>(QByteArray()));
        QCOMPARE(decrypt(vault.CEK, first), itemKey);
        QCOMPARE(decrypt(vault.CEK, second), itemKey);

        SharePackage package(rsa);
        package.setType(SharePackage::Owned { first });
        QCOMPARE(package.toJson().value("rsa"), QJsonValue(QString("")));
    }

    void acceptShareFailsInTheRsaStep()
    {
        const auto package = json::decodeFromBytes<SharePackage>(R"({"aes":"","rsa":""})");
        LogStore::shared().clear();
        const Encrypted<AESKey> empty = std::get<SharePackage::Shared>(package.type()).rsa;
        QVERIFY(empty.rawValue().isEmpty());
        QVERIFY_THROWS_EXCEPTION(RsaError, SharePackage::acceptShare(empty, recipientVault()));
        QCOMPARE(shareLogMessages(),
            QStringList { QStringLiteral("Generic: PEM.PrivateKey: Failed to decrypt <private>: <private>") });

        // Encrypted for another vault: the same failure, never an item key.
        const OpenedVaultKey vault = recipientVault();
        OpenedVaultKey other = vault;
        other.privateKey = PEM::privateKeyFromString(QString::fromLatin1(test::OtherRsaPrivateKey));
        QVERIFY_THROWS_EXCEPTION(
            RsaError, SharePackage::acceptShare(PEM::encrypt(recipientPublicKey, makeAESKey<AESKey>()), other));
    }
};

QTEST_GUILESS_MAIN(TestSharePackage)
#include "TestSharePackage.moc"
