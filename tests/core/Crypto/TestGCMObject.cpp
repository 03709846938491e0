#include <QTest>

#include "base/LogStore.h"
#include "core/Crypto/AesCipher.h"
#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/GCMObject.h"

using namespace quillmar;

namespace {

QStringList loggedMessages()
{
    QStringList messages;
    for (const LogEntry& entry : LogStore::shared().entries(QDateTime::fromSecsSinceEpoch(0))) {
        messages << entry.category + QStringLiteral(" ") + logLevelName(entry.level) + QStringLiteral(" ")
                + entry.message;
    }
    return messages;
}

} // namespace

class TestGCMObject : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void sealsAndOpensUnderEachKeyLength_data()
    {
        QTest::addColumn<int>("keyLength");
        QTest::addColumn<QByteArray>("plaintext");
        QTest::newRow("aes-128 empty") << 16 << QByteArray();
        QTest::newRow("aes-128 item") << 16 << QByteArray(1000, 'x');
        QTest::newRow("aes-256 empty") << 32 << QByteArray();
        QTest::newRow("aes-256 item") << 32 << QByteArray("{\"title\":\"mail\"}");
    }

    void sealsAndOpensUnderEachKeyLength()
    {
        QFETCH(int, keyLength);
        QFETCH(QByteArray, plaintext);
        const AESKey key(SecureRandom::randomBytes(keyLength));
        const Nonce nonce = makeNonce();

        const GCMObject<QByteArray> sealed = encrypt(key, plaintext, nonce);
        QCOMPARE(sealed.encryptedData().size(), plaintext.size() + 16);
        QCOMPARE(sealed.nonce(), nonce);
        QCOMPARE(sealed.extraAuthenticatedData(), std::optional<QByteArray>(QByteArray()));
        QCOMPARE(decrypt(key, sealed), plaintext);
        // The key length alone picks the variant: the raw cipher agrees byte for byte.
        QCOMPARE(sealed.encryptedData(), AesCipher::sealGcm(key.rawValue(), nonce.rawValue(), plaintext, {}));
    }

    void typedValuesRoundTrip()
    {
        const auto cek = makeAESKey<ContentEncryptionKey>();
        const auto itemKey = makeAESKey<AESKey>();
        QCOMPARE(itemKey.rawValue().size(), 32);

        const GCMObject<AESKey> sealed = encryptAESKeyUnderCEK(cek, itemKey, makeNonce());
        const AESKey opened = decrypt(cek, sealed);
        QCOMPARE(opened, itemKey);
    }

    void jsonForm()
    {
        const KeyEncryptionKey kek(QByteArray(32, 'k'));
        const GCMObject<QByteArray> sealed = encrypt(kek, QByteArray("secret"), Nonce(QByteArray(16, 'n')));

        const QJsonObject object = sealed.toJson();
        QCOMPARE(object.keys(), (QStringList { "encryptedData", "extraAuthenticatedData", "nonce" }));
        QCOMPARE(object.value("extraAuthenticatedData").toString(), QString());
        QCOMPARE(object.value("nonce").toString(), QString::fromLatin1(QByteArray(16, 'n').toBase64()));
        QCOMPARE(object.value("encryptedData").toString(), QString::fromLatin1(sealed.encryptedData().toBase64()));
        QCOMPARE(GCMObject<QByteArray>::fromJson(object), sealed);

        // Absent additional data opens exactly like the empty one.
        QJsonObject withoutAad = object;
        withoutAad.remove("extraAuthenticatedData");
        const auto decoded = GCMObject<QByteArray>::fromJson(withoutAad);
        QVERIFY(!decoded.extraAuthenticatedData().has_value());
        QCOMPARE(decrypt(kek, decoded), QByteArray("secret"));
        QVERIFY(!decoded.toJson().contains("extraAuthenticatedData"));
    }

    void decodingRequiresCiphertextAndNonce_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("code");
        QTest::newRow("no encryptedData") << QByteArray(R"({"nonce":"AAAA"})") << int(DecodingErrorCode::keyNotFound);
        QTest::newRow("no nonce") << QByteArray(R"({"encryptedData":"AAAA"})") << int(DecodingErrorCode::keyNotFound);
        QTest::newRow("nonce not text") << QByteArray(R"({"encryptedData":"AAAA","nonce":5})")
                                        << int(DecodingErrorCode::typeMismatch);
    }

    void decodingRequiresCiphertextAndNonce()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, code);
        try {
            json::decodeFromBytes<GCMObject<QByteArray>>(json);
            QFAIL("decoded");
        } catch (const DecodingError& error) {
            QCOMPARE(int(error.code()), code);
        }
    }

    // Every change of a sealed object, and every wrong key, fails with the typed error after one
    // error line naming the key's and the value's types and nothing of the key.
    void tamperedOrWrongKeyFails_data()
    {
        QTest::addColumn<QByteArray>("encryptedData");
        QTest::addColumn<QByteArray>("nonce");
        QTest::addColumn<QByteArray>("aad");
        QTest::addColumn<QByteArray>("key");

        const QByteArray key(32, 'c');
        const auto sealed = encrypt(ContentEncryptionKey(key), AESKey(QByteArray(32, 'i')), Nonce(QByteArray(16, 'n')));
        QByteArray data = sealed.encryptedData();
        QByteArray flipped = data;
        flipped[3] = char(flipped[3] ^ 1);
        QByteArray nonce = sealed.nonce().rawValue();
        QByteArray otherNonce = nonce;
        otherNonce[15] = char(otherNonce[15] ^ 1);

        QTest::newRow("ciphertext byte") << flipped << nonce << QByteArray() << key;
        QTest::newRow("tag byte") << data.left(data.size() - 1) + char(data.back() ^ 1) << nonce << QByteArray() << key;
        QTest::newRow("nonce byte") << data << otherNonce << QByteArray() << key;
        QTest::newRow("aad added") << data << nonce << QByteArray("x") << key;
        QTest::newRow("other key") << data << nonce << QByteArray() << QByteArray(32, 'd');
        QTest::newRow("truncated below the tag") << data.left(15) << nonce << QByteArray() << key;
        QTest::newRow("key of a bad length") << data << nonce << QByteArray() << QByteArray(20, 'c');
    }

    void tamperedOrWrongKeyFails()
    {
        QFETCH(QByteArray, encryptedData);
        QFETCH(QByteArray, nonce);
        QFETCH(QByteArray, aad);
        QFETCH(QByteArray, key);

        const GCMObject<AESKey> changed(encryptedData, Nonce(nonce), aad);
        QVERIFY_THROWS_EXCEPTION(AesCipherError, decrypt(ContentEncryptionKey(key), changed));
        QCOMPARE(loggedMessages(),
            QStringList { QStringLiteral("Generic Error AES.GCM: TypesafeWrapper<Data, CEKWrapper> Failed to decrypt "
                                         "TypesafeWrapper<Data, AESKeyWrapper>: <private>") });
    }

    void sealFailureIsLogged()
    {
        QVERIFY_THROWS_EXCEPTION(
            AesCipherError, encrypt(KeyEncryptionKey(QByteArray(5, 'k')), QByteArray("x"), makeNonce()));
        QCOMPARE(loggedMessages(),
            QStringList { QStringLiteral("Generic Error AES.GCM: TypesafeWrapper<Data, KEKWrapper> "
                                         "Failed to encrypt Data: <private>") });
    }

    void freshNoncesGiveFreshCiphertexts()
    {
        const AESKey key = makeAESKey<AESKey>();
        const Nonce first = makeNonce();
        const Nonce second = makeNonce();
        QCOMPARE(first.rawValue().size(), 16);
        QVERIFY(first != second);
        QVERIFY(encrypt(key, QByteArray("same"), first).encryptedData()
            != encrypt(key, QByteArray("same"), second).encryptedData());
        QCOMPARE(SecureRandom::randomBytes(0), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestGCMObject)
#include "TestGCMObject.moc"
