#include <QTest>

#include "core/Passkeys/AuthenticatorData.h"
#include "core/Vault/VaultPasskeyError.h"
#include "core/Vault/VaultPasskeys.h"
#include "tests/core/Passkeys/OpenSslCommand.h"
#include "tests/support/RecordingVaultItemEventLogger.h"

using namespace quillmar;
using namespace quillmar::test;

namespace {

UserId passkeysOwner()
{
    return *UserId::fromString(QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"));
}

const QByteArray ClientDataHash(32, '\x5a');

} // namespace

class TestVaultPasskeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void assertionVerifiesWithThePublicKey_data()
    {
        QTest::addColumn<COSEAlgorithmIdentifier>("algorithm");
        QTest::newRow("es256") << COSEAlgorithmIdentifier::es256;
        QTest::newRow("ed25519") << COSEAlgorithmIdentifier::ed25519;
        QTest::newRow("rs256") << COSEAlgorithmIdentifier::rs256;
    }

    void assertionVerifiesWithThePublicKey()
    {
        QFETCH(COSEAlgorithmIdentifier, algorithm);
        const PasskeyCredentialKeyPair pair(algorithm);
        const CredPasskey passkey = VaultPasskeys::makeCredPasskey("example.com", "handle", pair);
        QCOMPARE(passkey.rawDictionary().keys(),
            (QStringList { "algorithm", "createdAt", "id", "privateKey", "rpId", "userHandle" }));
        QCOMPARE(VaultPasskeys::keyPair(passkey), pair);

        const PasskeyAssertion assertion = VaultPasskeys::signWithPasskey(passkey, "EXAMPLE.com", ClientDataHash);
        QCOMPARE(assertion.userHandle, QByteArray("handle"));
        QCOMPARE(assertion.relyingParty, QStringLiteral("EXAMPLE.com"));
        QCOMPARE(assertion.clientDataHash, ClientDataHash);
        QCOMPARE(assertion.credentialID, *passkey.credentialIdBytes());
        QCOMPARE(assertion.authenticatorData, AuthenticatorData("EXAMPLE.com").rawData());
        QVERIFY(openssl::verifies(
            algorithm, pair.publicKey(), assertion.authenticatorData + ClientDataHash, assertion.signature));
    }

    // An assertion for another site would let that site sign in as this passkey's user.
    void signingRefusesAnotherRelyingParty()
    {
        const CredPasskey passkey = VaultPasskeys::makeCredPasskey(
            "example.com", "h", PasskeyCredentialKeyPair(COSEAlgorithmIdentifier::es256));
        QVERIFY_THROWS_EXCEPTION(
            VaultPasskeyError, VaultPasskeys::signWithPasskey(passkey, "evil.example", ClientDataHash));
        QVERIFY_THROWS_EXCEPTION(
            VaultPasskeyError, VaultPasskeys::signWithPasskey(passkey, "login.example.com", ClientDataHash));

        QJsonObject withoutId = passkey.rawDictionary();
        withoutId.remove("id");
        QVERIFY_THROWS_EXCEPTION(
            VaultPasskeyError, VaultPasskeys::signWithPasskey(CredPasskey(withoutId), "example.com", ClientDataHash));
        QVERIFY_THROWS_EXCEPTION(PasskeyCredentialKeyPairError,
            VaultPasskeys::signWithPasskey(
                CredPasskey(QJsonObject { { "id", LowercaseUUID().uuidString() }, { "rpId", "example.com" } }),
                "example.com", ClientDataHash));
    }

    void newItemCarriesThePasskeyLast()
    {
        RecordingVaultItemEventLogger logger;
        const auto item = VaultPasskeys::createVaultObjectWithPasskey("example.com",
            TestVaultAccount { passkeysOwner(), "Ann", "ann@example.com" }, "", "h",
            PasskeyCredentialKeyPair(COSEAlgorithmIdentifier::ed25519), logger);
        QCOMPARE(item->username(), QString());
        QCOMPARE(item->title(), QStringLiteral("example.com"));
        QCOMPARE(item->usages().size(), 2);
        QCOMPARE(item->usages().last().type(), VaultUsage::UsageType::credPasskey);
        QVERIFY(item->isOwned());
    }

    void updateReplacesEveryPasskey()
    {
        const auto item = VaultObject::make(passkeysOwner(), "ann", "pw");
        const VaultUsage web(CredWeb("https://example.com", ""));
        const VaultUsage otp(CredOTPAuth::withURI("x"));
        const VaultUsage old(CredPasskey(QJsonObject { { "id", LowercaseUUID().uuidString() } }));
        item->setUsages({ old, web, old, otp });
        const PasskeyCredentialKeyPair pair(COSEAlgorithmIdentifier::es256);
        const CredPasskey first = VaultPasskeys::updatePasskey(*item, "example.com", "h", pair);
        const CredPasskey second = VaultPasskeys::updatePasskey(*item, "example.com", "h", pair);
        QVERIFY(first.id() != second.id());
        QCOMPARE(item->usages().size(), 3);
        QVERIFY(item->usages().at(0) == web);
        QVERIFY(item->usages().at(1) == otp);
        QCOMPARE(item->passkey(), second);
        QVERIFY(item->updatedAt());
    }
};

QTEST_GUILESS_MAIN(TestVaultPasskeys)
#include "TestVaultPasskeys.moc"
