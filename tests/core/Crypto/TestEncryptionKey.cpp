#include <QTest>

#include "base/LogStore.h"
#include "core/Crypto/AesCipher.h"
#include "core/Crypto/AesCipherError.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Crypto/EncryptionKey2.h"
#include "core/Crypto/GCMObject.h"

using namespace quillmar;

namespace {

using Padding = AesEcbKeyProtocol::Padding;

const AESKey deviceKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
const QByteArray fipsPlain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
const QByteArray fipsCipher = QByteArray::fromHex("69c4e0d86a7b0430d8cdb78070b4c55a");

} // namespace

class TestEncryptionKey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void jsonForm()
    {
        const EncryptionKey bare(deviceKey);
        QCOMPARE(bare.rawValue(), deviceKey.rawValue());
        const QJsonObject bareJson = bare.toJson();
        QCOMPARE(bareJson, (QJsonObject { { "aesKey", QString::fromLatin1(deviceKey.rawValue().toBase64()) } }));
        const EncryptionKey bareBack = EncryptionKey::fromJson(bareJson);
        QVERIFY(!bareBack.salt() && !bareBack.keyPair());
        QCOMPARE(bareBack.aesKey(), deviceKey);

        const auto local = EllipticCurve::generateKeyPair();
        const auto remote = EllipticCurve::generateKeyPair();
        const EncryptionKey agreed = *local->deriveKey(remote->publicKey(), makeSalt());
        const QJsonObject json = agreed.toJson();
        QCOMPARE(json.keys(), (QStringList { "aesKey", "keyPair", "salt" }));
        const EncryptionKey back = json::decodeFromBytes<EncryptionKey>(json::encodeToBytes(agreed));
        QCOMPARE(back.aesKey(), agreed.aesKey());
        QCOMPARE(back.salt(), agreed.salt());
        QCOMPARE(back.keyPair()->publicKey(), local->publicKey());
        // The decoded key pair still agrees with the peer.
        QCOMPARE(back.keyPair()->deriveKey(remote->publicKey(), *back.salt())->aesKey(), agreed.aesKey());

        QVERIFY_THROWS_EXCEPTION(DecodingError, EncryptionKey::fromJson(QJsonObject { { "salt", "AAAA" } }));
    }

    // The key protocol's blocks: absent results for the device key, errors for the browser key.
    void ecbBlocks()
    {
        const EncryptionKey device(deviceKey);
        const EncryptionKey2 browser(deviceKey);

        QCOMPARE(device.encrypt(fipsPlain, Padding::None)->rawValue(), fipsCipher);
        QCOMPARE(browser.encrypt(fipsPlain, Padding::None).rawValue(), fipsCipher);
        QCOMPARE(device.decrypt(Encrypted<QByteArray>(fipsCipher), Padding::None), std::optional(fipsPlain));
        QCOMPARE(browser.decrypt(Encrypted<QByteArray>(fipsCipher), Padding::None), fipsPlain);

        const Salt salt(QByteArray(15, 's'));
        QVERIFY(!device.encrypt(salt, Padding::None).has_value());
        QVERIFY_THROWS_EXCEPTION(AesCipherError, browser.encrypt(salt, Padding::None));

        const std::optional<Encrypted<QByteArray>> padded = device.encrypt(fipsPlain, Padding::PKCS7);
        QCOMPARE(padded->rawValue().size(), 32);
        QCOMPARE(padded->rawValue().left(16), fipsCipher);
        QCOMPARE(device.decrypt(*padded, Padding::PKCS7), std::optional(fipsPlain));
        QCOMPARE(browser.decrypt(*padded, Padding::PKCS7), fipsPlain);

        // A bad padding is an absent result or an error, never a plaintext.
        const Encrypted<QByteArray> unpadded(device.encrypt(QByteArray(16, '\0'), Padding::None)->rawValue());
        QVERIFY(!device.decrypt(unpadded, Padding::PKCS7).has_value());
        QVERIFY_THROWS_EXCEPTION(AesCipherError, browser.decrypt(unpadded, Padding::PKCS7));
        QVERIFY(LogStore::shared().entries(QDateTime::fromSecsSinceEpoch(0)).isEmpty());
    }

    // Both records are AES keys: the KEK of a vault-key answer opens under a device key.
    void sealsUnderDeviceAndBrowserKeys()
    {
        const EncryptionKey device(deviceKey);
        const auto kek = makeAESKey<KeyEncryptionKey>();
        const GCMObject<KeyEncryptionKey> sealed = encrypt(device, kek, makeNonce());
        QCOMPARE(sealed.encryptedData(),
            AesCipher::sealGcm(deviceKey.rawValue(), sealed.nonce().rawValue(), kek.rawValue(), {}));
        QCOMPARE(decrypt(device, sealed), kek);

        const EncryptionKey other(AESKey(QByteArray(16, 'o')));
        QVERIFY_THROWS_EXCEPTION(AesCipherError, decrypt(other, sealed));
        const auto entries = LogStore::shared().entries(QDateTime::fromSecsSinceEpoch(0));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.front().message,
            QStringLiteral("AES.GCM: EncryptionKey Failed to decrypt "
                           "TypesafeWrapper<Data, KEKWrapper>: <private>"));

        // The browser bridge sets a 32-byte key: AES-256 under the same operation.
        const EncryptionKey2 browser(makeAESKey<AESKey>());
        QCOMPARE(decrypt(browser, encrypt(browser, QByteArray("{\"cmd\":1}"), makeNonce())), QByteArray("{\"cmd\":1}"));
        LogStore::shared().clear();
        QVERIFY_THROWS_EXCEPTION(
            AesCipherError, encrypt(EncryptionKey2(AESKey(QByteArray(3, 'x'))), QByteArray(), makeNonce()));
        QCOMPARE(LogStore::shared().entries(QDateTime::fromSecsSinceEpoch(0)).front().message,
            QStringLiteral("AES.GCM: EncryptionKey2 Failed to encrypt Data: <private>"));
    }

    void throwawayKeysAlwaysWork()
    {
        for (int i = 0; i < 20; ++i) {
            const std::optional<EncryptionKey> key = EncryptionKey::throwaway();
            QVERIFY(key.has_value());
            QCOMPARE(key->rawValue().size(), 16);
            QCOMPARE(key->salt()->rawValue().size(), 16);
            const EncryptionKey2 key2 = EncryptionKey2::throwaway();
            QCOMPARE(key2.aesKey().rawValue().size(), 16);
        }
    }
};

QTEST_GUILESS_MAIN(TestEncryptionKey)
#include "TestEncryptionKey.moc"
