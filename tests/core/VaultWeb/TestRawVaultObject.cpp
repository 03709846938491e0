#include <QTest>

#include <QJsonArray>
#include <QJsonDocument>

#include "core/Crypto/AesCipherError.h"
#include "core/Vault/VaultObject.h"
#include "core/VaultWeb/RawVaultObject.h"
#include "tests/support/RecordingVaultItemEventLogger.h"

using namespace quillmar;
using namespace quillmar::test;

namespace {

const QString PasskeyText = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");

UserId me()
{
    return *UserId::fromString(QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"));
}

// A payload as another client writes it: every usage and meta kind, one of each unknown, and a
// top-level key this client does not know.
QJsonObject fixturePayload()
{
    const auto meta = [](const char* type, const QJsonValue& data) {
        return QJsonObject { { "type", type }, { "data", data } };
    };
    return QJsonObject {
        { "type", "credBase" },
        { "username", "ann@example.com" },
        { "password", "secret" },
        { "clientVersion", "7.1" },
        { "usages",
            QJsonArray {
                QJsonObject { { "type", "credWeb" }, { "url", "https://www.example.com/login" },
                    { "navigateUrl", "https://example.com" },
                    { "autofillData", QJsonObject { { "initialUsername", "ann" } } } },
                QJsonObject {
                    { "type", "credAndroid" }, { "packageName", "com.example" }, { "prettyName", "Example" } },
                QJsonObject { { "type", "credOTPAuth" }, { "uri", "otpauth://totp/x?secret=JBSWY3DPEHPK3PXP" } },
                QJsonObject { { "type", "credPasskey" }, { "id", PasskeyText }, { "rpId", "example.com" },
                    { "userHandle", "AQID" }, { "algorithm", -7 }, { "privateKey", "a2V5" },
                    { "createdAt", 1700000000000.0 } },
                QJsonObject { { "type", "credFuture" }, { "anything", QJsonArray { 1, 2 } } },
            } },
        { "meta",
            QJsonArray {
                meta("credentialHistory", QJsonArray { QJsonObject { { "username", "ann" }, { "password", "old" } } }),
                meta("usageHistory",
                    QJsonArray { QJsonObject { { "usedBy", me().uuidString() }, { "timestamp", 1700000000000.0 },
                        { "location", QJsonObject { { "latitude", 1.5 } } } } }),
                meta("usageCount",
                    QJsonObject { { "counter", 3 }, { "usedBy", QJsonObject { { me().uuidString(), 3 } } } }),
                meta("2fa", QJsonObject { { "enabled", true } }),
                meta("chimeTwoFactor", QJsonObject { { "enabled", false } }),
                meta("createdAt", QJsonObject { { "createdAt", 1600000000000.0 } }),
                meta("updatedAt", QJsonObject { { "updatedAt", 1650000000000.0 } }),
                meta("favorite", QJsonObject { { "favoritedBy", QJsonArray { "web-user" } } }),
                meta("archived", QJsonObject { { "archived", false } }),
                meta("note", QJsonObject { { "note", "first" } }),
                QJsonObject { { "type", "pinned" }, { "data", 4 } },
            } },
    };
}

RawVaultObject sealedFixture(const ContentEncryptionKey& cek, const AESKey& itemKey)
{
    const QByteArray plaintext = QJsonDocument(fixturePayload()).toJson(QJsonDocument::Compact); // UTF-8
    return RawVaultObject(VaultObjectId(),
        { VaultUser(me(), "ann@example.com", "Ann", VaultUser::PermissionOptions::owner) },
        SharePackage(encryptAESKeyUnderCEK(cek, itemKey, makeNonce())),
        encryptDataUnderAESKey(itemKey, plaintext, makeNonce()));
}

QJsonObject openedPayload(const RawVaultObject& raw, const ContentEncryptionKey& cek)
{
    return raw.open(me(), cek)->decryptedVaultRawObject().rawDictionary();
}

} // namespace

class TestRawVaultObject : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Edits change only what they touch; every other key, kind and entry comes back as it was read.
    void editedItemKeepsWhatTheEditsDidNotTouch()
    {
        const auto cek = makeAESKey<ContentEncryptionKey>();
        const auto object = sealedFixture(cek, makeAESKey<AESKey>()).open(me(), cek);
        QVERIFY(object);

        RecordingVaultItemEventLogger logger;
        PasswordEditingComponent component;
        component.username = object->username();
        component.password = object->password();
        component.web = object->allCredWebs();
        component.android = { *object->androidUsage() };
        component.OTPUri = *object->OTPAuthURI();
        component.passkey = object->passkey();
        component.note = "second";
        component.is2FAEnabled = true;
        object->update(TestVaultAccount { me(), "Ann", "ann@example.com" }, component, logger);
        object->toggleFavorite();
        object->updateUsage(std::optional<QString>("https://example.com"));

        const QJsonObject resealed = openedPayload(RawVaultObject::make(*object, cek), cek);
        QJsonObject expected = fixturePayload();
        expected.insert("users", QJsonArray());
        QCOMPARE(resealed.value("clientVersion"), expected.value("clientVersion"));
        // The form carries the one-time password apart, so it comes back last; every usage is unchanged.
        QJsonArray usages = expected.value("usages").toArray();
        const QJsonValue otp = usages.takeAt(2);
        usages.append(otp);
        QCOMPARE(resealed.value("usages").toArray(), usages);

        const QJsonArray meta = resealed.value("meta").toArray();
        const QJsonArray before = expected.value("meta").toArray();
        QCOMPARE(meta.size(), before.size());
        // Untouched kinds: credential history, 2fa (already on), chime, created, archived, the unknown entry.
        for (const int index : { 0, 3, 4, 5, 8, 10 }) {
            QCOMPARE(meta.at(index), before.at(index));
        }
        QCOMPARE(meta.at(7).toObject().value("data").toObject().value("favoritedBy").toArray(),
            (QJsonArray { "web-user", me().uuidString() }));
        QCOMPARE(meta.at(9).toObject().value("data").toObject().value("note").toString(), QStringLiteral("second"));
        QCOMPARE(meta.at(2).toObject().value("data").toObject().value("counter").toInt(), 4);
        const QJsonArray uses = meta.at(1).toObject().value("data").toArray();
        QCOMPARE(uses.size(), 2);
        QCOMPARE(uses.at(1).toObject().value("location"), QJsonValue(QJsonObject { { "latitude", 1.5 } }));
        QVERIFY(meta.at(6).toObject().value("data").toObject().value("updatedAt").toDouble() > 1650000000000.0);

        QCOMPARE(resealed.keys(), expected.keys());
        QVERIFY(!resealed.contains("credId"));
    }

    void sealingTwiceGivesFreshNoncesForTheSamePayloadAndKey()
    {
        const auto cek = makeAESKey<ContentEncryptionKey>();
        const auto object = VaultObject::make(me(), "ann", "pw");
        const RawVaultObject first = RawVaultObject::make(*object, cek);
        const RawVaultObject second = RawVaultObject::make(*object, cek);
        QVERIFY(first.encryptedData().encryptedData() != second.encryptedData().encryptedData());
        QVERIFY(first.objKey() != second.objKey());
        QCOMPARE(first.encryptedData().nonce().rawValue().size(), 16);

        const auto& package = std::get<SharePackage::Owned>(first.objKey().type());
        const AESKey key = decrypt(cek, package.aes);
        QCOMPARE(key.rawValue().size(), 32);
        QCOMPARE(key, object->aesKey());
        const QByteArray plaintext = decrypt(key, first.encryptedData());
        QCOMPARE(plaintext,
            decrypt(decrypt(cek, std::get<SharePackage::Owned>(second.objKey().type()).aes), second.encryptedData()));
        QCOMPARE(plaintext.left(2), QByteArray("{\0", 2));
        QCOMPARE(QJsonDocument::fromJson(
                     QString::fromUtf16(reinterpret_cast<const char16_t*>(plaintext.constData()), plaintext.size() / 2)
                         .toUtf8())
                     .object(),
            (QJsonObject { { "type", "credBase" }, { "username", "ann" }, { "password", "pw" },
                { "usages", QJsonArray() }, { "meta", QJsonArray() }, { "users", QJsonArray() } }));

        const QJsonObject objKey = first.toJson().value("objKey").toObject();
        QVERIFY(objKey.value("aes").isObject());
        QCOMPARE(objKey.value("rsa"), QJsonValue(""));
    }

    void payloadThatIsNoObjectLeavesTheItemOut()
    {
        const auto cek = makeAESKey<ContentEncryptionKey>();
        const auto itemKey = makeAESKey<AESKey>();
        const RawVaultObject raw(VaultObjectId(), {}, SharePackage(encryptAESKeyUnderCEK(cek, itemKey, makeNonce())),
            encryptDataUnderAESKey(itemKey, QByteArray("[1]"), makeNonce()));
        QVERIFY(!raw.open(me(), cek));
        QVERIFY_THROWS_EXCEPTION(AesCipherError, raw.open(me(), makeAESKey<ContentEncryptionKey>()));
    }
};

QTEST_GUILESS_MAIN(TestRawVaultObject)
#include "TestRawVaultObject.moc"
