#include <QTest>

#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "platform/Keychain/memory/MemoryKeychain.h"

#include "core/Account/AuthRequestService.h"
#include "core/Account/PushChallengeRecords.h"
#include "core/Crypto/EncryptionKey.h"
#include "core/Foundation/DecodingError.h"
#include "core/KeyDevices/KeyLockId.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/Networking/BigEndianBytes.h"

using namespace quillmar;

namespace {

// The AES-128 example of FIPS-197, appendix C.1.
EncryptionKey fipsKey()
{
    return EncryptionKey(AESKey(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")));
}
const QString FipsPlain = QStringLiteral("00112233445566778899aabbccddeeff");
const QString FipsCipher = QStringLiteral("69C4E0D86A7B0430D8CDB78070B4C55A");

SerialNumber serial()
{
    return *SerialNumber::fromString(QStringLiteral("a1:B2:c3:D4:e5:F6"));
}

} // namespace

class TestChallengeRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyChallengeEnciphersWholeBlocksOfHex_data()
    {
        QTest::addColumn<QString>("challengeValue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one block, lower case") << FipsPlain << FipsCipher;
        QTest::newRow("brackets and blanks") << "<00112233 44556677 8899aabb ccddeeff>" << FipsCipher;
        QTest::newRow("two bytes") << "0011"
                                   << "";
        QTest::newRow("odd digit count") << FipsPlain.left(31) << "";
        QTest::newRow("letter outside a-f") << "g" + FipsPlain.mid(1) << "";
    }
    void keyChallengeEnciphersWholeBlocksOfHex()
    {
        QFETCH(QString, challengeValue);
        QFETCH(QString, expected);
        const auto challenge = KeyChallenge::make(serial(), fipsKey(), challengeValue);
        QCOMPARE(challenge ? challenge->challenge : QString(), expected);
        if (challenge) {
            QCOMPARE(challenge->serial, QStringLiteral("a1:B2:c3:D4:e5:F6"));
        }
    }

    void challengePostUsesSnakeCaseKeys()
    {
        const OTPChallengeRequest request { "R1", { KeyChallenge { "s", "C" } }, "https://a.example" };
        QCOMPARE(json::encode(request).toObject(),
            (QJsonObject { { "request_id", "R1" },
                { "key_challenge", QJsonArray { QJsonObject { { "serial", "s" }, { "challenge", "C" } } } },
                { "web_url", "https://a.example" } }));
        QCOMPARE(json::encode(OTPChallengeResponseRequest { { "R1" } }).toObject(),
            (QJsonObject { { "request_ids", QJsonArray { "R1" } } }));
    }

    void generatedRequestsArePendingWithFreshChallenges()
    {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const AuthRequest first = AuthRequestService().generateRequest({ "https://a.example" });
        const AuthRequest second = AuthRequestService().generateRequest({ "https://a.example" });
        QVERIFY(first.requestID() != second.requestID());
        QVERIFY(first.challengeValue() != second.challengeValue());
        static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{32}$"));
        for (const AuthRequest* request : { &first, &second }) {
            QCOMPARE(request->status(), AuthResponseStatus::pending);
            QCOMPARE(request->websiteUrl(), QStringLiteral("https://a.example"));
            QVERIFY(hex.match(request->challengeValue()).hasMatch());
            QVERIFY(QUuid::fromString(request->requestID()).version() == QUuid::Random);
            QCOMPARE(request->requestID(), request->requestID().toUpper());
            QVERIFY(request->requestDate() >= before && request->requestDate() <= QDateTime::currentDateTimeUtc());
        }
        QVERIFY(first.matchesChallenge(first.challengeValue()));
        QVERIFY(!first.matchesChallenge(second.challengeValue()));
        QVERIFY(!first.matchesChallenge(first.challengeValue().left(31)));
    }

    void payloadNamesTheKeyOfThisLockAndTakesOneBlock()
    {
        const LockId lock = *LockId::fromString(QStringLiteral("ABCDEF01-2345-4678-9ABC-DEF012345678"));
        const AuthRequest request = AuthRequestService().generateRequest({ "https://a.example" });
        const auto payload = AuthRequestPayload::make(
            serial(), fipsKey(), lock, request.requestID(), request.websiteUrl(), request.challengeValue());
        QVERIFY(payload);
        QCOMPARE(payload->keyLockId().lockId, QStringLiteral("abcdef01"));
        QCOMPARE(payload->keyLockId().serialNumber, QStringLiteral("e5F6"));
        QCOMPARE(payload->keyLockId().id(), QStringLiteral("ABCDEF01:E5F6"));
        QCOMPARE(payload->keyLockId(), (KeyLockId { "ABCDEF01", "E5f6" }));
        QCOMPARE(payload->requestID(), request.requestID());
        QCOMPARE(payload->encryptedChallengeValue().size(), 32);
        QCOMPARE(payload->encryptedChallengeValue(), payload->encryptedChallengeValue().toUpper());
        QCOMPARE(AuthRequestPayload::make(serial(), fipsKey(), lock, "R", "w", FipsPlain)->encryptedChallengeValue(),
            FipsCipher);

        // Two blocks are no approval challenge, though the cipher would take them.
        QVERIFY(!AuthRequestPayload::make(serial(), fipsKey(), lock, "R", "w", FipsPlain + FipsPlain));
        QVERIFY(KeyChallenge::make(serial(), fipsKey(), FipsPlain + FipsPlain));
        QVERIFY(!AuthRequestPayload::make(serial(), fipsKey(), lock, "R", "w", "zz"));
    }

    void payloadForAPhoneKeyUsesThisComputersLockId()
    {
        const auto keychain = std::make_shared<platform::MemoryKeychain>();
        KeyEnvironment environment;
        environment.localLockId = std::make_shared<LocalLockId>(keychain);
        const QuillmarGo key(QStringLiteral("Phone"), *UserId::fromString(u"11111111-1111-4111-8111-111111111111"),
            DevicePlatformType::iPhone, serial(), fipsKey(),
            *PeripheralId::fromString(u"ABCDEF01-2345-4678-9ABC-DEF012345678"), {}, environment);
        const auto payload = AuthRequestPayload::make(key, "R", "w", FipsPlain);
        QVERIFY(payload);
        QCOMPARE(payload->keyLockId().lockId, environment.localLockId->value()->uuidString().left(8));
        QCOMPARE(payload->encryptedChallengeValue(), FipsCipher);

        const QuillmarGo withoutLockId(QStringLiteral("Phone"),
            *UserId::fromString(u"11111111-1111-4111-8111-111111111111"), DevicePlatformType::iPhone, serial(),
            fipsKey(), *PeripheralId::fromString(u"ABCDEF01-2345-4678-9ABC-DEF012345678"), {}, KeyEnvironment {});
        QVERIFY(!AuthRequestPayload::make(withoutLockId, "R", "w", FipsPlain));
    }

    void serialNumbersTravelAsTheirText()
    {
        QCOMPARE(serial().toJsonValue(), QJsonValue("a1:B2:c3:D4:e5:F6"));
        QCOMPARE(SerialNumber::fromJsonValue(QJsonValue("01:02:03:04:05:06")).last4DigitSerialNumber(),
            QStringLiteral("0506"));
        try {
            SerialNumber::fromJsonValue(QJsonValue("01:02:03"));
            QFAIL("expected a decoding error");
        } catch (const DecodingError& error) {
            QCOMPARE(error.debugDescription(), QStringLiteral("Invalid Serial Number format: 01:02:03"));
        }
    }

    void integersAsBigEndianBytes()
    {
        QCOMPARE(bigEndianData(quint32(0x01020304)), QByteArray::fromHex("01020304"));
        QCOMPARE(bigEndianData(quint16(0xA1B2)), QByteArray::fromHex("a1b2"));
    }
};

QTEST_GUILESS_MAIN(TestChallengeRecords)
#include "TestChallengeRecords.moc"
