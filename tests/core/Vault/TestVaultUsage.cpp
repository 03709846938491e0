#include <QTest>

#include <QJsonArray>

#include "core/Crypto/OTPError.h"
#include "core/Vault/VaultUsage.h"

using namespace quillmar;

using UsageType = VaultUsage::UsageType;

namespace {

const QString PasskeyText = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
const QString UsageOtpUri = QStringLiteral("otpauth://totp/Example:ann?secret=JBSWY3DPEHPK3PXP&issuer=Example");

} // namespace

class TestVaultUsage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Decoding picks the kind by the exact "type" text; encoding gives back every stored key, with
    // "type" set to the kind for known kinds and untouched for unknown ones.
    void usagesDecodeByKindAndKeepTheirKeys_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::addColumn<UsageType>("type");
        QTest::addColumn<QJsonObject>("written");

        const QJsonObject web { { "type", "credWeb" }, { "url", "https://example.com" }, { "extra", 7 } };
        QTest::newRow("empty") << QJsonObject() << UsageType::unknown << QJsonObject();
        QTest::newRow("type only") << QJsonObject { { "type", "credWeb" } } << UsageType::credWeb
                                   << QJsonObject { { "type", "credWeb" } };
        QTest::newRow("web with an extra key") << web << UsageType::credWeb << web;
        QTest::newRow("CredWeb in other case")
            << QJsonObject { { "type", "CredWeb" }, { "url", "a" } } << UsageType::unknown
            << QJsonObject { { "type", "CredWeb" }, { "url", "a" } };
        QTest::newRow("type is a number") << QJsonObject { { "type", 1 }, { "url", "a" } } << UsageType::unknown
                                          << QJsonObject { { "type", 1 }, { "url", "a" } };
        QTest::newRow("unknown kind") << QJsonObject { { "type", "credProfile" }, { "firstName", "Ann" } }
                                      << UsageType::unknown
                                      << QJsonObject { { "type", "credProfile" }, { "firstName", "Ann" } };
        QTest::newRow("android") << QJsonObject { { "type", "credAndroid" }, { "packageName", "com.example" } }
                                 << UsageType::credAndroid
                                 << QJsonObject { { "type", "credAndroid" }, { "packageName", "com.example" } };
        QTest::newRow("otp") << QJsonObject { { "type", "credOTPAuth" }, { "uri", "not checked" } }
                             << UsageType::credOTPAuth
                             << QJsonObject { { "type", "credOTPAuth" }, { "uri", "not checked" } };
        QTest::newRow("passkey") << QJsonObject { { "type", "credPasskey" }, { "id", PasskeyText } }
                                 << UsageType::credPasskey
                                 << QJsonObject { { "type", "credPasskey" }, { "id", PasskeyText } };
    }

    void usagesDecodeByKindAndKeepTheirKeys()
    {
        QFETCH(QJsonObject, stored);
        QFETCH(UsageType, type);
        QFETCH(QJsonObject, written);
        const VaultUsage usage(stored);
        QCOMPARE(usage.type(), type);
        QCOMPARE(usage.rawDictionary(), written);
    }

    void encodingAWebRecordSetsItsKind()
    {
        CredWeb web(QJsonObject { { "type", "credAndroid" }, { "url", 5 } });
        QCOMPARE(web.url(), QString());
        web.setUrl("https://example.com");
        QCOMPARE(
            VaultUsage(web).rawDictionary(), (QJsonObject { { "type", "credWeb" }, { "url", "https://example.com" } }));

        const CredWeb made("a", "b");
        QCOMPARE(made.rawDictionary(), (QJsonObject { { "url", "a" }, { "navigateUrl", "b" } }));
    }

    void autofillDataIsANestedDictionary()
    {
        CredWeb web("a", "");
        QVERIFY(!web.autofillData());
        web.setAutofillData(AutofillData(QJsonObject { { "initialUsername", "ann" } }));
        QCOMPARE(web.rawDictionary().value("autofillData").toObject().value("initialUsername"), QJsonValue("ann"));
        QVERIFY(CredWeb("a", "") != web);
        web.setAutofillData(std::nullopt);
        QVERIFY(!web.rawDictionary().contains("autofillData"));
        QVERIFY(CredWeb("a", "") == web);
        QVERIFY(!CredWeb(QJsonObject { { "autofillData", "text" } }).autofillData());
        // Form captures compare by the fields they define, not by keys only another client knows.
        QVERIFY(CredWeb("a", "", AutofillData(QJsonObject { { "capturedBy", "other client" } }))
            == CredWeb("a", "", AutofillData()));
        QVERIFY(CredWeb("a", "", AutofillData()) != CredWeb("a", ""));
    }

    void equalityComparesKindsAndFields()
    {
        QVERIFY(VaultUsage(CredWeb("a", "b"))
            == VaultUsage(CredWeb(QJsonObject { { "url", "a" }, { "navigateUrl", "b" }, { "x", 1 } })));
        QVERIFY(VaultUsage(CredWeb("", "")) == VaultUsage(CredWeb(QJsonObject())));
        QVERIFY(VaultUsage(CredWeb("a", "b")) != VaultUsage(CredWeb("A", "b")));
        QVERIFY(VaultUsage(CredOTPAuth::withURI("x")) == VaultUsage(CredOTPAuth::withURI("x")));
        const VaultUsage unknown(QJsonObject { { "type", "other" } });
        QVERIFY(!(unknown == unknown));
    }

    void replaceOrAppendTakesTheFirstOfAKind_data()
    {
        QTest::addColumn<QList<VaultUsage>>("usages");
        QTest::addColumn<QList<QString>>("uris");

        const VaultUsage web(CredWeb("w", ""));
        const VaultUsage passkey(CredPasskey(QJsonObject { { "id", PasskeyText } }));
        QTest::newRow("web, otp, passkey, otp") << QList<VaultUsage> { web, VaultUsage(CredOTPAuth::withURI("old")),
            passkey, VaultUsage(CredOTPAuth::withURI("older")) }
                                                << QList<QString> { "w", "new", "passkey", "older" };
        QTest::newRow("web, passkey") << QList<VaultUsage> { web, passkey } << QList<QString> { "w", "passkey", "new" };
    }

    void replaceOrAppendTakesTheFirstOfAKind()
    {
        QFETCH(QList<VaultUsage>, usages);
        QFETCH(QList<QString>, uris);
        replaceOrAppend(usages, VaultUsage(CredOTPAuth::withURI("new")));
        QList<QString> seen;
        for (const VaultUsage& usage : usages) {
            seen.append(usage.web() ? usage.web()->url() : usage.otpAuth() ? usage.otpAuth()->uri() : "passkey");
        }
        QCOMPARE(seen, uris);
    }

    void hostTestUsesTheAddressToOpenToo()
    {
        QVERIFY(CredWeb("", "https://login.example.com/a").hasSameHost("https://LOGIN.example.com"));
        QVERIFY(!CredWeb("https://example.com", "").hasSameHost("https://login.example.com"));
    }

    void oneTimePasswordRecordChecksOnlyWhenAsked()
    {
        QCOMPARE(CredOTPAuth::parseURI(UsageOtpUri).uri(), UsageOtpUri);
        QVERIFY_THROWS_EXCEPTION(OTPError, CredOTPAuth::parseURI("otpauth://hotp/x?secret=JBSWY3DPEHPK3PXP"));
        QCOMPARE(CredOTPAuth::withURI("anything").rawDictionary(), (QJsonObject { { "uri", "anything" } }));
        QCOMPARE(CredOTPAuth(QJsonObject { { "uri", 3 } }).uri(), QString());
        QCOMPARE(CredOTPAuth::parseURI(UsageOtpUri).generateOTP().code.size(), 6);
    }

    void passkeyAlgorithmReadsOnlyKnownNumbers_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<COSEAlgorithmIdentifier>("algorithm");
        QTest::newRow("-7") << QJsonValue(-7) << COSEAlgorithmIdentifier::es256;
        QTest::newRow("-8") << QJsonValue(-8) << COSEAlgorithmIdentifier::ed25519;
        QTest::newRow("-257") << QJsonValue(-257) << COSEAlgorithmIdentifier::rs256;
        QTest::newRow("0") << QJsonValue(0) << COSEAlgorithmIdentifier::unsupported;
        QTest::newRow("7") << QJsonValue(7) << COSEAlgorithmIdentifier::unsupported;
        QTest::newRow("text -7") << QJsonValue("-7") << COSEAlgorithmIdentifier::unsupported;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << COSEAlgorithmIdentifier::unsupported;
    }

    void passkeyAlgorithmReadsOnlyKnownNumbers()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(COSEAlgorithmIdentifier, algorithm);
        QJsonObject dictionary;
        if (!stored.isUndefined()) {
            dictionary.insert("algorithm", stored);
        }
        QCOMPARE(CredPasskey(dictionary).algorithm(), algorithm);
    }

    void passkeyRecordKeepsItsStoredForm()
    {
        const auto id = *PasskeyId::fromString(PasskeyText);
        const QDateTime created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
        const CredPasskey made(id, "example.com", QByteArray("\x01\x02\x03", 3), COSEAlgorithmIdentifier::es256,
            QByteArray("key"), created);
        QCOMPARE(made.rawDictionary(),
            (QJsonObject { { "id", PasskeyText }, { "rpId", "example.com" }, { "userHandle", "AQID" },
                { "algorithm", -7 }, { "privateKey", "a2V5" }, { "createdAt", 1700000000123.0 } }));
        QCOMPARE(made.credentialIdBytes(), id.uuid().toBytes());
        QCOMPARE(CredPasskey(made.rawDictionary()), made);

        CredPasskey upper(QJsonObject { { "id", PasskeyText.toUpper() }, { "userHandle", "AQ\n I D" } });
        QCOMPARE(upper.id(), id);
        QCOMPARE(upper.userHandle(), QByteArray("\x01\x02\x03", 3));
        upper.setId(*upper.id());
        QCOMPARE(upper.rawDictionary().value("id").toString(), PasskeyText);

        CredPasskey dated(made.rawDictionary());
        dated.setCreatedAt(std::nullopt);
        QVERIFY(!dated.rawDictionary().contains("createdAt"));
        dated.setPrivateKey(QByteArray());
        QCOMPARE(dated.rawDictionary().value("privateKey").toString(), QString());
    }

    // A passkey without a readable id reads none every time instead of a new random id per read.
    void passkeyWithoutValidIdReadsNone_data()
    {
        QTest::addColumn<QJsonObject>("stored");
        QTest::newRow("missing") << QJsonObject { { "rpId", "example.com" } };
        QTest::newRow("not a uuid") << QJsonObject { { "id", "passkey-1" } };
        QTest::newRow("number") << QJsonObject { { "id", 5 } };
    }

    void passkeyWithoutValidIdReadsNone()
    {
        QFETCH(QJsonObject, stored);
        const CredPasskey passkey(stored);
        QVERIFY(!passkey.id());
        QVERIFY(!passkey.credentialIdBytes());
        QCOMPARE(passkey.rawDictionary(), stored);
        QCOMPARE(CredPasskey(stored), passkey);
    }
};

QTEST_GUILESS_MAIN(TestVaultUsage)
#include "TestVaultUsage.moc"
