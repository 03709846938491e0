#include <QTest>

#include "base/LogStore.h"
#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Crypto/RsaError.h"
#include "core/Crypto/SharePackage.h"
#include "core/Crypto/VaultKey.h"
#include "tests/support/RsaTestKeys.h"

using namespace quillmar;

namespace {

const PEM::PublicKey publicKey { QString::fromLatin1(test::RsaPublicKey) };

PEM::PrivateKey privateKey()
{
    return PEM::privateKeyFromString(QString::fromLatin1(test::RsaPrivateKeyPkcs1));
}

} // namespace

class TestVaultKey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void recordAndJsonForm()
    {
        const auto kek = makeAESKey<KeyEncryptionKey>();
        const auto cek = makeAESKey<ContentEncryptionKey>();
        const Nonce kekIv = makeNonce();
        const VaultKey vaultKey(publicKey, privateKey(), kek, cek, kekIv);

        const QJsonObject json = vaultKey.toJson();
        QCOMPARE(json.keys(), (QStringList { "CEK", "privateKey", "publicKey" }));
        QCOMPARE(json.value("publicKey").toString(), publicKey.rawValue());
        const QJsonObject sealed = json.value("privateKey").toObject();
        QCOMPARE(sealed.value("nonce").toString(), QString::fromLatin1(kekIv.rawValue().toBase64()));
        QCOMPARE(sealed.value("extraAuthenticatedData").toString(), QString(""));
        QVERIFY(sealed.value("extraAuthenticatedData").isString());
        QCOMPARE(QByteArray::fromBase64(json.value("CEK").toString().toLatin1()).size(), 512);

        const VaultKey back = json::decodeFromBytes<VaultKey>(json::encodeToBytes(vaultKey));
        QCOMPARE(back, vaultKey);

        // Opens with its KEK and no other; the private key that was sealed decrypts the CEK.
        const PEM::PrivateKey opened = decrypt(kek, back.privateKey());
        QCOMPARE(opened, privateKey());
        QCOMPARE(PEM::decrypt(opened, back.CEK()), cek);
        QVERIFY_THROWS_EXCEPTION(AesCipherError, decrypt(makeAESKey<KeyEncryptionKey>(), back.privateKey()));
    }

    void decodingRequiresEveryKey_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QJsonValue>("replacement");
        QTest::newRow("no publicKey") << "publicKey" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no privateKey") << "privateKey" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("no CEK") << "CEK" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("privateKey not an object") << "privateKey" << QJsonValue("AAAA");
        QTest::newRow("CEK not text") << "CEK" << QJsonValue(12);
    }

    void decodingRequiresEveryKey()
    {
        QFETCH(QString, removed);
        QFETCH(QJsonValue, replacement);
        QJsonObject json = VaultKey(
            publicKey, privateKey(), makeAESKey<KeyEncryptionKey>(), makeAESKey<ContentEncryptionKey>(), makeNonce())
                               .toJson();
        if (replacement.isUndefined()) {
            json.remove(removed);
        } else {
            json.insert(removed, replacement);
        }
        QVERIFY_THROWS_EXCEPTION(DecodingError, VaultKey::fromJson(json));
    }

    void failuresOfTheInitialiserAreLogged()
    {
        QVERIFY_THROWS_EXCEPTION(AesCipherError,
            VaultKey(publicKey, privateKey(), KeyEncryptionKey(QByteArray(7, 'k')), makeAESKey<ContentEncryptionKey>(),
                makeNonce()));
        QVERIFY_THROWS_EXCEPTION(RsaError,
            VaultKey(PEM::PublicKey(QStringLiteral("not a key")), privateKey(), makeAESKey<KeyEncryptionKey>(),
                makeAESKey<ContentEncryptionKey>(), makeNonce()));
        QStringList messages;
        for (const LogEntry& entry : LogStore::shared().entries(QDateTime::fromSecsSinceEpoch(0))) {
            messages << entry.message;
        }
        QCOMPARE(messages,
            (QStringList {
                "AES.GCM: TypesafeWrapper<Data, KEKWrapper> Failed to encrypt TypesafeWrapper<Data, "
                "PrivateKeyWrapper>: <private>",
                "PEM.PublicKey: Failed to encrypt <private>: <private>",
            }));
    }

    // The whole chain as a vault session walks it: the device's agreed key opens the KEK, the KEK the
    // private key, the private key the CEK, the CEK the item key and the item key the item.
    void keyChainEndToEnd()
    {
        const PEM::KeyPair pair { publicKey, privateKey() };
        const auto kek = makeAESKey<KeyEncryptionKey>();
        const auto cek = makeAESKey<ContentEncryptionKey>();
        const auto itemKey = makeAESKey<AESKey>();
        const QByteArray payload = R"({"title":"Mail","password":"correct horse"})";

        // What the web service holds.
        const QByteArray vaultKeyJson
            = json::encodeToBytes(VaultKey(pair.publicKey, pair.privateKey, kek, cek, makeNonce()));
        const auto computer = EllipticCurve::generateKeyPair();
        const auto fob = EllipticCurve::generateKeyPair();
        const Salt salt = makeSalt();
        const EncryptionKey fobSide = *fob->deriveKey(computer->publicKey(), salt);
        const QByteArray kekJson = json::encodeToBytes(encrypt(fobSide, kek, makeNonce()));
        const QByteArray packageJson
            = json::encodeToBytes(SharePackage(encryptAESKeyUnderCEK(cek, itemKey, makeNonce())));
        const QByteArray itemJson = json::encodeToBytes(encryptDataUnderAESKey(itemKey, payload, makeNonce()));

        // What this computer does with it.
        const EncryptionKey computerSide = *computer->deriveKey(fob->publicKey(), salt);
        const KeyEncryptionKey openedKek
            = decrypt(computerSide, json::decodeFromBytes<GCMObject<KeyEncryptionKey>>(kekJson));
        const VaultKey vaultKey = json::decodeFromBytes<VaultKey>(vaultKeyJson);
        const PEM::PrivateKey openedPrivate = decrypt(openedKek, vaultKey.privateKey());
        const ContentEncryptionKey openedCek = PEM::decrypt(openedPrivate, vaultKey.CEK());
        const auto package = json::decodeFromBytes<SharePackage>(packageJson);
        const AESKey openedItemKey = decrypt(openedCek, std::get<SharePackage::Owned>(package.type()).aes);
        QCOMPARE(decrypt(openedItemKey, json::decodeFromBytes<GCMObject<QByteArray>>(itemJson)), payload);
        QCOMPARE(PEM::sign(openedPrivate, "challenge"), QByteArray::fromBase64(test::RsaSignatureOfChallenge));
        QVERIFY(LogStore::shared().entries(QDateTime::fromSecsSinceEpoch(0)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVaultKey)
#include "TestVaultKey.moc"
