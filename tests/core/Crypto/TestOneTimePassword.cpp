#include <QTest>

#include "core/Crypto/OTPAuth.h"
#include "core/Crypto/OTPError.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;

Q_DECLARE_METATYPE(quillmar::OTPAlgorithm)
Q_DECLARE_METATYPE(quillmar::OTPErrorCode)

namespace {

// The RFC 4226 / 6238 seeds "12345678901234567890" and its 32- and 64-byte extensions, in base 32.
const QString sha1Seed = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
const QString sha256Seed = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA====");
const QString sha512Seed = QStringLiteral(
    "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNA=");

QDateTime at(qint64 secondsSince1970)
{
    return QDateTime::fromSecsSinceEpoch(secondsSince1970, Qt::UTC);
}

std::optional<OTPErrorCode> parseError(const QString& text)
{
    return test::thrownCode<OTPError>([&] { OTPAuth::parseOTPURI(text); });
}

} // namespace

class TestOneTimePassword : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rfc6238Vectors_data()
    {
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("code");
        const struct {
            qint64 time;
            const char* sha1;
            const char* sha256;
            const char* sha512;
        } vectors[] = {
            { 59, "94287082", "46119246", "90693936" },
            { 1111111109, "07081804", "68084774", "25091201" },
            { 1111111111, "14050471", "67062674", "99943326" },
            { 1234567890, "89005924", "91819424", "93441116" },
            { 2000000000, "69279037", "90698825", "38618901" },
            { 20000000000, "65353130", "77737706", "47863826" },
        };
        for (const auto& v : vectors) {
            QTest::addRow("sha1 t=%lld", v.time) << "SHA1" << sha1Seed << v.time << QString::fromLatin1(v.sha1);
            QTest::addRow("sha256 t=%lld", v.time) << "sha256" << sha256Seed << v.time << QString::fromLatin1(v.sha256);
            QTest::addRow("sha512 t=%lld", v.time) << "Sha512" << sha512Seed << v.time << QString::fromLatin1(v.sha512);
        }
    }
    void rfc6238Vectors()
    {
        QFETCH(QString, algorithm);
        QFETCH(QString, seed);
        QFETCH(qint64, time);
        QFETCH(QString, code);
        test::ManualClock clock(at(time));
        const QString uri
            = QStringLiteral("otpauth://totp/Example:alice?secret=%1&algorithm=%2&digits=8").arg(seed, algorithm);
        const OneTimePassword otp = OTPAuth::generateOTP(uri, clock);
        QCOMPARE(otp.code, code);
        QCOMPARE(otp.interval, 30);
    }

    // HOTP counter c is the TOTP window c with a 30-second step.
    void rfc4226CountersAsWindows()
    {
        const QStringList expected { QStringLiteral("755224"), QStringLiteral("287082"), QStringLiteral("359152"),
            QStringLiteral("969429"), QStringLiteral("338314"), QStringLiteral("254676"), QStringLiteral("287922"),
            QStringLiteral("162583"), QStringLiteral("399871"), QStringLiteral("520489") };
        const OTPParams params = OTPAuth::parseOTPURI(sha1Seed.toLower());
        for (int counter = 0; counter < expected.size(); ++counter) {
            QCOMPARE(OTPAuth::generateOTP(params, at(counter * 30 + 29)).code, expected[counter]);
        }
    }

    void bareSecretTakesTheDefaults()
    {
        const OTPParams params = OTPAuth::parseOTPURI(QStringLiteral("JBSWY3DPEHPK3PXP"));
        QCOMPARE(params.secret, QByteArray("Hello!\xde\xad\xbe\xef"));
        QCOMPARE(params.period, 30);
        QCOMPARE(params.algorithm, OTPAlgorithm::Sha1);
        QCOMPARE(params.digits, 6);
        QCOMPARE(params.issuer, std::nullopt);
        QCOMPARE(params.id(), params.secret);
    }

    void parsesUriFields_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<int>("period");
        QTest::addColumn<OTPAlgorithm>("algorithm");
        QTest::addColumn<int>("digits");
        QTest::addColumn<std::optional<QString>>("issuer");
        const std::optional<QString> none;
        QTest::newRow("upper-case scheme")
            << "OTPAUTH://totp/a?secret=JBSWY3DP" << 30 << OTPAlgorithm::Sha1 << 6 << none;
        QTest::newRow("all fields") << "otpauth://totp/ACME:bob?secret=JBSWY3DP&issuer=ACME%20Co&algorithm=sha512"
                                       "&digits=8&period=60"
                                    << 60 << OTPAlgorithm::Sha512 << 8 << std::optional(QStringLiteral("ACME Co"));
        QTest::newRow("label issuer is not read")
            << "otpauth://totp/ACME:bob?secret=JBSWY3DP" << 30 << OTPAlgorithm::Sha1 << 6 << none;
        QTest::newRow("letters as period, empty digits")
            << "otpauth://totp/a?secret=JBSWY3DP&period=abc&digits=" << 30 << OTPAlgorithm::Sha1 << 6 << none;
        QTest::newRow("signed numbers") << "otpauth://totp/a?secret=JBSWY3DP&period=+45&digits=-7" << 45
                                        << OTPAlgorithm::Sha1 << -7 << none;
        QTest::newRow("period with trailing text is unreadable")
            << "otpauth://totp/a?secret=JBSWY3DP&period=45s" << 30 << OTPAlgorithm::Sha1 << 6 << none;
        QTest::newRow("numbers with a line break or blank after them are unreadable")
            << "otpauth://totp/a?secret=JBSWY3DP&period=45%0A&digits=8%20" << 30 << OTPAlgorithm::Sha1 << 6 << none;
        QTest::newRow("numbers in other scripts are unreadable")
            << "otpauth://totp/a?secret=JBSWY3DP&period=%D9%A4%D9%A5&digits=%EF%BC%98" << 30 << OTPAlgorithm::Sha1 << 6
            << none;
        QTest::newRow("later item wins") << "otpauth://totp/a?secret=AAAA&period=10&secret=JBSWY3DP&period=20" << 20
                                         << OTPAlgorithm::Sha1 << 6 << none;
        QTest::newRow("double-encoded issuer decodes twice")
            << "otpauth://totp/a?secret=JBSWY3DP&issuer=A%2520B" << 30 << OTPAlgorithm::Sha1 << 6
            << std::optional(QStringLiteral("A B"));
        QTest::newRow("malformed escape after decoding keeps the once-decoded issuer")
            << "otpauth://totp/a?secret=JBSWY3DP&issuer=100%25" << 30 << OTPAlgorithm::Sha1 << 6
            << std::optional(QStringLiteral("100%"));
        QTest::newRow("percent sign inside the issuer")
            << "otpauth://totp/a?secret=JBSWY3DP&issuer=100%25%20Corp" << 30 << OTPAlgorithm::Sha1 << 6
            << std::optional(QStringLiteral("100% Corp"));
        QTest::newRow("issuer that is not UTF-8 after decoding twice")
            << "otpauth://totp/a?secret=JBSWY3DP&issuer=A%25FF" << 30 << OTPAlgorithm::Sha1 << 6 << none;
    }
    void parsesUriFields()
    {
        QFETCH(QString, uri);
        QFETCH(int, period);
        QFETCH(OTPAlgorithm, algorithm);
        QFETCH(int, digits);
        QFETCH(std::optional<QString>, issuer);
        const OTPParams params = OTPAuth::parseOTPURI(uri);
        QCOMPARE(params.secret, QByteArray("Hello"));
        QCOMPARE(params.period, period);
        QCOMPARE(params.algorithm, algorithm);
        QCOMPARE(params.digits, digits);
        QCOMPARE(params.issuer, issuer);
    }

    void rejectsUnusableTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OTPErrorCode>("code");
        QTest::addColumn<QString>("message");
        const QString invalidUri = QStringLiteral("Invalid URI");
        const QString invalidSecret = QStringLiteral("Invalid secret");
        QTest::newRow("empty") << "" << OTPErrorCode::invalidURI << invalidUri;
        QTest::newRow("bare with space") << "JBSW Y3DP" << OTPErrorCode::invalidURI << invalidUri;
        QTest::newRow("bare with padding") << "JBSWY3DP=" << OTPErrorCode::invalidURI << invalidUri;
        QTest::newRow("bare with a line break after it") << "JBSWY3DP\n" << OTPErrorCode::invalidURI << invalidUri;
        QTest::newRow("bare but not base 32") << "JBSWY3DP1" << OTPErrorCode::invalidURI << invalidUri;
        QTest::newRow("other scheme") << "https://totp/a?secret=JBSWY3DP" << OTPErrorCode::invalidURI << invalidUri;
        QTest::newRow("no host") << "otpauth:totp?secret=JBSWY3DP" << OTPErrorCode::invalidURI << invalidUri;
        QTest::newRow("no query") << "otpauth://totp/a" << OTPErrorCode::invalidURI << invalidUri;
        QTest::newRow("hotp") << "otpauth://hotp/a?secret=JBSWY3DP&counter=1" << OTPErrorCode::unknownOTPType
                              << QStringLiteral("Unknown OTP type: hotp");
        QTest::newRow("type case is kept") << "otpauth://TOTP/a?secret=JBSWY3DP" << OTPErrorCode::unknownOTPType
                                           << QStringLiteral("Unknown OTP type: TOTP");
        QTest::newRow("empty query") << "otpauth://totp/a?" << OTPErrorCode::invalidSecret << invalidSecret;
        QTest::newRow("no secret") << "otpauth://totp/a?issuer=x" << OTPErrorCode::invalidSecret << invalidSecret;
        QTest::newRow("secret not base 32")
            << "otpauth://totp/a?secret=189" << OTPErrorCode::invalidSecret << invalidSecret;
        QTest::newRow("empty secret") << "otpauth://totp/a?secret=" << OTPErrorCode::invalidSecret << invalidSecret;
        QTest::newRow("secret removed by valueless item")
            << "otpauth://totp/a?secret=JBSWY3DP&secret" << OTPErrorCode::invalidSecret << invalidSecret;
        QTest::newRow("md5") << "otpauth://totp/a?secret=JBSWY3DP&algorithm=md5" << OTPErrorCode::unsupportedAlgorithm
                             << QStringLiteral("Unsupported algorithm: md5");
        QTest::newRow("zero period") << "otpauth://totp/a?secret=JBSWY3DP&period=0" << OTPErrorCode::invalidOTPParams
                                     << QStringLiteral("Invalid OTP parameters");
        QTest::newRow("negative period") << "otpauth://totp/a?secret=JBSWY3DP&period=-30"
                                         << OTPErrorCode::invalidOTPParams << QStringLiteral("Invalid OTP parameters");
    }
    void rejectsUnusableTexts()
    {
        QFETCH(QString, text);
        QFETCH(OTPErrorCode, code);
        QFETCH(QString, message);
        try {
            OTPAuth::parseOTPURI(text);
            QFAIL("parsed");
        } catch (const OTPError& error) {
            QCOMPARE(error.code(), code);
            QCOMPARE(error.errorDescription(), message);
        }
    }

    void generationChecksDigits()
    {
        test::ManualClock clock;
        for (const char* digits : { "5", "9" }) {
            const QString uri = QStringLiteral("otpauth://totp/a?secret=JBSWY3DP&digits=") + QLatin1String(digits);
            QCOMPARE(parseError(uri), std::nullopt);
            QVERIFY_THROWS_EXCEPTION(OTPError, OTPAuth::generateOTP(uri, clock));
        }
        QCOMPARE(
            OTPAuth::generateOTP(QStringLiteral("otpauth://totp/a?secret=JBSWY3DP&digits=7"), clock).code.size(), 7);
        // A record whose text cannot be parsed throws the parse error at every generation.
        try {
            OTPAuth::generateOTP(QStringLiteral("otpauth://hotp/a?secret=JBSWY3DP"), clock);
            QFAIL("generated");
        } catch (const OTPError& error) {
            QCOMPARE(error.code(), OTPErrorCode::unknownOTPType);
        }
    }

    void timeRemaining_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("remaining");
        QTest::newRow("30 s at :50") << 30 << QTime(12, 0, 50) << 10;
        QTest::newRow("30 s at :00 is a full window") << 30 << QTime(12, 0, 0) << 30;
        QTest::newRow("45 s at :50") << 45 << QTime(12, 0, 50) << 40;
        // The window counts from 1970, not from the minute: 12:01:10 is 25 s into a 45 s window.
        QTest::newRow("45 s across a minute") << 45 << QTime(12, 1, 10) << 20;
        QTest::newRow("7 s") << 7 << QTime(0, 0, 0) << 1;
    }
    void timeRemaining()
    {
        QFETCH(int, period);
        QFETCH(QTime, time);
        QFETCH(int, remaining);
        test::ManualClock clock(QDateTime(QDate(2024, 3, 1), time, Qt::UTC));
        const OneTimePassword otp
            = OTPAuth::generateOTP(QStringLiteral("otpauth://totp/a?secret=JBSWY3DP&period=%1").arg(period), clock);
        QCOMPARE(otp.timeRemaining, remaining);
        QCOMPARE(otp.interval, period);
    }

    void algorithmNames()
    {
        QCOMPARE(otpAlgorithmFromRawValue(QStringLiteral("Sha256")), std::optional(OTPAlgorithm::Sha256));
        QCOMPARE(otpAlgorithmFromRawValue(QStringLiteral("SHA-256")), std::nullopt);
        QCOMPARE(rawValue(OTPAlgorithm::Sha512).toString(), QStringLiteral("SHA512"));
    }
};

QTEST_GUILESS_MAIN(TestOneTimePassword)
#include "TestOneTimePassword.moc"
