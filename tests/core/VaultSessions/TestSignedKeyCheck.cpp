#include <QTest>

#include "base/LogStore.h"
#include "core/Crypto/PEM.h"
#include "core/VaultSessions/SignedKeyCheck.h"
#include "core/VaultSessions/SignedKeyError.h"
#include "core/VaultWeb/VaultRequests.h"
#include "tests/support/LogLines.h"
#include "tests/support/RsaTestKeys.h"

using namespace quillmar;
using namespace quillmar::test;

namespace {

const UserId Alice = *UserId::fromString(u"3F2504E0-4F89-11D3-9A0C-0305E82C3301");
// Any PEM text stands for the member's key: the check signs it as text.
const PEM::PublicKey MemberKey(u"-----BEGIN PUBLIC KEY-----\nMIIBmemberKEY\n-----END PUBLIC KEY-----\n"_qs);

QByteArray serviceSignature(const QByteArray& text)
{
    return PEM::sign(PEM::privateKeyFromString(QString::fromLatin1(RsaPrivateKeyPkcs1)), text);
}

SignedKeyCheck::KeySource serviceKey(int* reads = nullptr)
{
    return [reads]() -> std::optional<QString> {
        if (reads) {
            ++*reads;
        }
        // Carriage returns as a key file written on another system carries them.
        return QString::fromLatin1(RsaPublicKey).replace(u'\n', u"\r\n"_qs);
    };
}

} // namespace

// The check that a recipient's public key is the one the web service vouches for.
class TestSignedKeyCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSignedTextIsLowerCaseIdAndEmailWithThePemAsReceived()
    {
        QCOMPARE(SignedKeyCheck::signedText(Alice, u"Alice@Example.com"_qs, MemberKey),
            QByteArray("3f2504e0-4f89-11d3-9a0c-0305e82c3301+alice@example.com+") + MemberKey.rawValue().toUtf8());
    }

    void verdicts_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("pem");
        QTest::addColumn<bool>("valid");

        const QString pem = MemberKey.rawValue();
        QTest::newRow("as signed") << u"alice@example.com"_qs << pem << true;
        QTest::newRow("e-mail in another case") << u"ALICE@example.COM"_qs << pem << true;
        QTest::newRow("another e-mail") << u"mallory@example.com"_qs << pem << false;
        QTest::newRow("one letter of the key changed")
            << u"alice@example.com"_qs << QString(pem).replace(u"member"_qs, u"Member"_qs) << false;
    }

    void verdicts()
    {
        QFETCH(QString, email);
        QFETCH(QString, pem);
        QFETCH(bool, valid);
        SignedKeyCheck check(serviceKey());
        const QByteArray signature
            = serviceSignature(SignedKeyCheck::signedText(Alice, u"alice@example.com"_qs, MemberKey));

        QCOMPARE(check.verifySignedKey(Alice, email, PEM::PublicKey(pem), signature), valid);
    }

    void theServiceKeyIsReadOnceAndAMissingOneFailsClosed()
    {
        int reads = 0;
        SignedKeyCheck check(serviceKey(&reads));
        const QByteArray signature
            = serviceSignature(SignedKeyCheck::signedText(Alice, u"alice@example.com"_qs, MemberKey));
        QVERIFY(check.verifySignedKey(Alice, u"alice@example.com"_qs, MemberKey, signature));
        QVERIFY(check.verifySignedKey(Alice, u"alice@example.com"_qs, MemberKey, signature));
        QCOMPARE(reads, 1);

        for (const std::optional<QString>& text : { std::optional<QString>(), std::optional(u"not a key"_qs) }) {
            LogStore::shared().clear();
            int missingReads = 0;
            SignedKeyCheck missing([&missingReads, text] {
                ++missingReads;
                return text;
            });
            for (int i = 0; i < 2; ++i) {
                try {
                    missing.verifySignedKey(Alice, u"alice@example.com"_qs, MemberKey, signature);
                    QFAIL("a check without the service key passed");
                } catch (const SignedKeyError& error) {
                    QCOMPARE(error.code(), SignedKeyErrorCode::failedToVerifyKey);
                    QCOMPARE(error.userMessage(), u"Failed to verify key"_qs);
                }
            }
            QCOMPARE(missingReads, 1);
            QCOMPARE(logLines(u"Vault", LogLevel::Error).size(), 1);
        }
    }

    void checkedKeyNamesWhatIsWrong()
    {
        SignedKeyCheck check(serviceKey());
        GetVaultPublicKeyResponse answer { MemberKey, std::nullopt };
        const auto messageOf = [&] {
            try {
                check.checkedKey(Alice, u"alice@example.com"_qs, answer);
                return QString();
            } catch (const SignedKeyError& error) {
                return error.userMessage();
            }
        };
        QCOMPARE(messageOf(), u"No signed key found"_qs);
        answer.signedKey = serviceSignature("something else");
        QCOMPARE(messageOf(), u"Failed to verify key"_qs);
        answer.signedKey = serviceSignature(SignedKeyCheck::signedText(Alice, u"alice@example.com"_qs, MemberKey));
        QCOMPARE(messageOf(), QString());
    }

    void errorTexts()
    {
        QCOMPARE(SignedKeyError(SignedKeyErrorCode::failedToVerifyKey, CryptoStatus::paramError).userMessage(),
            u"Failed to verify key: -4300 (paramError)"_qs);
        QCOMPARE(SignedKeyError(SignedKeyErrorCode::failedToVerifyKey, CryptoStatus::invalidKey).userMessage(),
            u"Failed to verify key: -4311 (invalidKey)"_qs);
        QCOMPARE(SignedKeyError(SignedKeyErrorCode::invalidPublicKey).userMessage(), u"Invalid public key"_qs);
    }

    void aKeyThatDoesNotDecodeIsAStatusNotAVerdict()
    {
        try {
            PEM::verify(QByteArray("not DER"), QByteArray("text"), QByteArray("sig"));
            QFAIL("no status");
        } catch (const CryptoStatusError& error) {
            QCOMPARE(error.code(), CryptoStatus::invalidKey);
        }
    }
};

QTEST_GUILESS_MAIN(TestSignedKeyCheck)
#include "TestSignedKeyCheck.moc"
