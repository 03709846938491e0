#include <QTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringEncoder>

#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"
#include "core/Vault/DecryptedVaultRawObject.h"
#include "core/Vault/VaultPayloadReader.h"
#include "core/Vault/ExtensionVaultResponseRawObject.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultUser.h"

using namespace quillmar;

namespace {

const QString IdText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

QJsonObject chime(bool enabled)
{
    return QJsonObject { { "type", "chimeTwoFactor" }, { "data", QJsonObject { { "enabled", enabled } } } };
}

} // namespace

class TestDecryptedVaultRawObject : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void builderWritesExactlySixKeys()
    {
        const DecryptedVaultRawObject payload("ann", "pw", {}, {}, {});
        QCOMPARE(payload.rawDictionary(),
            (QJsonObject { { "type", "credBase" }, { "username", "ann" }, { "password", "pw" },
                { "usages", QJsonArray() }, { "meta", QJsonArray() }, { "users", QJsonArray() } }));
    }

    void readsFollowTheValueRules()
    {
        const DecryptedVaultRawObject payload(QJsonObject { { "username", 5 },
            { "usages", QJsonArray { 1, QJsonObject { { "type", "credWeb" }, { "url", "a" } } } },
            { "meta", QJsonObject() }, { "credId", IdText.toUpper() }, { "userId", "not-a-uuid" },
            { "type", "credWeb" } });
        QCOMPARE(payload.username(), QString());
        QCOMPARE(payload.rawDictionary().value("username"), QJsonValue(5));
        QCOMPARE(payload.usages().size(), 1);
        QVERIFY(payload.meta().isEmpty());
        QCOMPARE(payload.credId()->uuidString(), IdText);
        QVERIFY(!payload.userId());

        DecryptedVaultRawObject written = payload;
        written.setUsages(payload.usages());
        QCOMPARE(written.rawDictionary().value("usages").toArray().size(), 1);
        written.setCredId(payload.credId());
        QCOMPARE(written.rawDictionary().value("credId").toString(), IdText);
        QCOMPARE(written.rawDictionary().value("userId").toString(), QStringLiteral("not-a-uuid"));
        written.setUserId(std::nullopt);
        QVERIFY(!written.rawDictionary().contains("userId"));
    }

    // The item kind has one case: decoded strictly it takes exactly that raw value, while the payload's
    // "type" reads as it whatever is stored and is written back as it.
    void itemKindDecodesOnlyItsOneRawValue_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("failure");
        QTest::newRow("credBase") << QJsonValue("credBase") << true << QString();
        QTest::newRow("credWeb") << QJsonValue("credWeb") << false
                                 << QStringLiteral("Cannot initialize VaultType from invalid String value credWeb");
        QTest::newRow("other letter case") << QJsonValue(
            "CredBase") << false << QStringLiteral("Cannot initialize VaultType from invalid String value CredBase");
        QTest::newRow("empty") << QJsonValue("") << false
                               << QStringLiteral("Cannot initialize VaultType from invalid String value ");
        QTest::newRow("number") << QJsonValue(0) << false << QString();
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false << QString();
    }

    void itemKindDecodesOnlyItsOneRawValue()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, decodes);
        QFETCH(QString, failure);
        using VaultType = VaultObject::VaultType;
        if (stored.isString()) {
            QCOMPARE(enumFromRawValue<VaultType>(QStringView(stored.toString())).has_value(), decodes);
        }
        try {
            QCOMPARE(json::decode<VaultType>(stored), VaultType::credBase);
            QVERIFY(decodes);
        } catch (const DecodingError& error) {
            QVERIFY(!decodes);
            if (!failure.isEmpty()) {
                QCOMPARE(error.code(), DecodingErrorCode::dataCorrupted);
                QCOMPARE(error.debugDescription(), failure);
            }
        }
        QCOMPARE(json::encode(VaultType::credBase), QJsonValue("credBase"));

        QJsonObject dictionary { { "username", "ann" } };
        if (!stored.isUndefined()) {
            dictionary.insert("type", stored);
        }
        DecryptedVaultRawObject payload(dictionary);
        QCOMPARE(payload.type(), VaultType::credBase);
        QCOMPARE(payload.rawDictionary(), dictionary);
        payload.setType(VaultType::credBase);
        QCOMPARE(payload.rawDictionary().value("type"), QJsonValue("credBase"));
        QCOMPARE(VaultObject::make(*UserId::fromString(IdText), "ann", "pw")->type(), VaultType::credBase);
    }

    void userEntriesReadPermissionsAsUnsigned32_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<quint32>("read");
        QTest::newRow("owner") << QJsonValue(2147483647) << 2147483647u;
        QTest::newRow("-1") << QJsonValue(-1) << 0u;
        QTest::newRow("1.5") << QJsonValue(1.5) << 0u;
        QTest::newRow("4294967296") << QJsonValue(4294967296.0) << 0u;
        QTest::newRow("text 7") << QJsonValue("7") << 0u;
    }

    void userEntriesReadPermissionsAsUnsigned32()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(quint32, read);
        QCOMPARE(RawVaultUser(QJsonObject { { "permission", stored } }).permissions(), read);
    }

    void userEntryOfAVaultUser()
    {
        const VaultUser owner(
            *UserId::fromString(IdText.toUpper()), "ann@example.com", "Ann", VaultUser::PermissionOptions::owner);
        QCOMPARE(RawVaultUser(owner).rawDictionary(),
            (QJsonObject { { "userId", IdText }, { "name", "Ann" }, { "email", "ann@example.com" },
                { "permission", 2147483647 } }));
    }

    void userEntryPropertiesWriteTheirKeys()
    {
        RawVaultUser user(QJsonObject { { "userId", 7 }, { "extra", true } });
        QVERIFY(!user.userId());
        user.setUserId(*UserId::fromString(IdText.toUpper()));
        user.setName("Ann");
        user.setEmail("ann@example.com");
        user.setPermissions(7);
        QCOMPARE(user.rawDictionary(),
            (QJsonObject { { "userId", IdText }, { "name", "Ann" }, { "email", "ann@example.com" }, { "permission", 7 },
                { "extra", true } }));
        QCOMPARE(user.userId()->uuidString(), IdText);
        QCOMPARE(user.name(), QStringLiteral("Ann"));
        QCOMPARE(user.email(), QStringLiteral("ann@example.com"));
        QCOMPARE(user.permissions(), 7u);
        user.setUserId(std::nullopt);
        QVERIFY(!user.rawDictionary().contains("userId"));
    }

    // Other clients write UTF-8; this client writes UTF-16LE; either byte order and UTF-32 read alike.
    // A password may open with U+FEFF, which Qt's reader would take for a byte-order mark.
    void plaintextOpensInAnyUnicodeEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral(R"({"username":"änn","password":"%1pw"})").arg(QChar(0xFEFF));
        const auto encoded = [&text](QStringConverter::Encoding encoding, bool bom) {
            QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
            return QByteArray(encoder.encode(text));
        };
        QTest::newRow("utf-8") << encoded(QStringConverter::Utf8, false);
        QTest::newRow("utf-8 bom") << encoded(QStringConverter::Utf8, true);
        QTest::newRow("utf-16le") << encoded(QStringConverter::Utf16LE, false);
        QTest::newRow("utf-16le bom") << encoded(QStringConverter::Utf16LE, true);
        QTest::newRow("utf-16le odd last byte") << encoded(QStringConverter::Utf16LE, false) + '\n';
        // Bytes at an odd address cannot be read as UTF-16 in place; they read all the same.
        static const QByteArray shifted = ' ' + encoded(QStringConverter::Utf16LE, false);
        QTest::newRow("utf-16le unaligned") << QByteArray::fromRawData(shifted.constData() + 1, shifted.size() - 1);
        QTest::newRow("utf-16be") << encoded(QStringConverter::Utf16BE, false);
        QTest::newRow("utf-16be bom") << encoded(QStringConverter::Utf16BE, true);
        QTest::newRow("utf-32le") << encoded(QStringConverter::Utf32LE, false);
        QTest::newRow("utf-32be") << encoded(QStringConverter::Utf32BE, false);
    }

    void plaintextOpensInAnyUnicodeEncoding()
    {
        QFETCH(QByteArray, bytes);
        const auto payload = DecryptedVaultRawObject::fromPlaintext(bytes);
        QVERIFY(payload);
        QCOMPARE(payload->username(), QStringLiteral("änn"));
        QCOMPARE(payload->rawDictionary().value(u"password").toString(), QString(QChar(0xFEFF)) + u"pw");

        // The same through a reader that read a longer payload before, as a vault's items are opened
        // one after another: nothing of the earlier text may be read along.
        VaultPayloadReader reader;
        const QString longer = QStringLiteral(R"({"username":"%1","note":"%1"})").arg(QString(300, u'x'));
        QVERIFY(reader.read(QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(longer))));
        const auto again = reader.read(bytes);
        QVERIFY(again);
        QCOMPARE(again->whole().rawDictionary(), payload->rawDictionary());
        QCOMPARE(again->password, QString(QChar(0xFEFF)) + u"pw");
    }

    void nonObjectPlaintextIsLeftOut_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("not json") << QByteArray("username");
        QTest::newRow("empty") << QByteArray();
    }

    void nonObjectPlaintextIsLeftOut()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!DecryptedVaultRawObject::fromPlaintext(bytes));
    }

    void sealedPlaintextIsUtf16LittleEndianWithoutMark()
    {
        const QByteArray plaintext = DecryptedVaultRawObject("a", "b", {}, {}, {}).plaintext();
        QCOMPARE(plaintext.left(2), QByteArray("{\0", 2));
        QCOMPARE(DecryptedVaultRawObject::fromPlaintext(plaintext)->username(), QStringLiteral("a"));
    }

    void extensionRecordFlag_data()
    {
        QTest::addColumn<bool>("global");
        QTest::addColumn<QJsonArray>("meta");
        QTest::addColumn<bool>("flag");
        QTest::newRow("global on, entry off") << true << QJsonArray { chime(false) } << true;
        QTest::newRow("global off, first entry on") << false << QJsonArray { chime(true) } << true;
        QTest::newRow("global off, first off, later on") << false << QJsonArray { chime(false), chime(true) } << false;
        QTest::newRow("global off, no entry") << false << QJsonArray() << false;
    }

    void extensionRecordFlag()
    {
        QFETCH(bool, global);
        QFETCH(QJsonArray, meta);
        QFETCH(bool, flag);
        const ExtensionVaultResponseRawObject record(global, DecryptedVaultRawObject(QJsonObject { { "meta", meta } }));
        QCOMPARE(record.rawDictionary().value("isChimeMFAEnabled"), QJsonValue(flag));
    }

    void extensionRecordCarriesOnlyTypedKeys()
    {
        const DecryptedVaultRawObject payload(QJsonObject { { "type", "anything" }, { "extra", 1 },
            { "users", QJsonArray { "text", QJsonObject { { "name", "A" } }, QJsonObject { { "name", "B" } } } } });
        const QJsonObject record = ExtensionVaultResponseRawObject(false, payload).rawDictionary();
        QCOMPARE(record.keys(),
            (QStringList { "isChimeMFAEnabled", "meta", "password", "type", "usages", "username", "users" }));
        QCOMPARE(record.value("type").toString(), QStringLiteral("credBase"));
        QCOMPARE(record.value("users").toArray().size(), 2);
    }

    // The record a browser extension receives reads and writes the payload's typed keys and its flag.
    void extensionRecordPropertiesReadAndWrite()
    {
        const DecryptedVaultRawObject payload("ann", "pw", { VaultUsage(CredWeb("https://example.com", {})) }, {},
            { RawVaultUser(QJsonObject { { "name", "Ann" } }) }, VaultObjectId::fromString(IdText.toUpper()),
            UserId::fromString(IdText));
        ExtensionVaultResponseRawObject record(false, payload);
        QCOMPARE(record.type(), VaultObject::VaultType::credBase);
        QCOMPARE(record.username(), QStringLiteral("ann"));
        QCOMPARE(record.password(), QStringLiteral("pw"));
        QCOMPARE(record.usages().size(), 1);
        QCOMPARE(record.users().constFirst().name(), QStringLiteral("Ann"));
        QCOMPARE(record.credId()->uuidString(), IdText);
        QCOMPARE(record.userId()->uuidString(), IdText);
        QVERIFY(!record.isChimeMFAEnabled());

        record.setPassword(QString());
        record.setChimeMFAEnabled(true);
        record.setCredId(std::nullopt);
        QCOMPARE(record.rawDictionary().value("password"), QJsonValue(""));
        QCOMPARE(record.rawDictionary().value("isChimeMFAEnabled"), QJsonValue(true));
        QVERIFY(!record.rawDictionary().contains("credId"));
    }
};

QTEST_GUILESS_MAIN(TestDecryptedVaultRawObject)
#include "TestDecryptedVaultRawObject.moc"
