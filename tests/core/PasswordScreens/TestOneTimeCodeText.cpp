#include <QTest>

#include "core/PasswordScreens/OneTimeCodeText.h"
#include "core/Vault/CredOTPAuth.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using Text = OneTimeCodeText;
using quillmar::test::ManualClock;

Q_DECLARE_METATYPE(std::optional<OneTimePassword>)
Q_DECLARE_METATYPE(OneTimeCodeText::RingColor)

namespace {

// The RFC 6238 SHA-1 seed "12345678901234567890".
const QString rfcSecret = u"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"_qs;

} // namespace

class TestOneTimeCodeText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void grouped_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("six") << u"123456"_qs << u"123-456"_qs;
        QTest::newRow("eight") << u"12345678"_qs << u"1234-5678"_qs;
        QTest::newRow("seven: extra digit in the second group") << u"1234567"_qs << u"123-4567"_qs;
    }

    void grouped()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(Text::grouped(code), expected);
    }

    void ring_data()
    {
        QTest::addColumn<int>("remaining");
        QTest::addColumn<Text::RingColor>("color");
        QTest::addColumn<QString>("seconds");
        QTest::newRow("full period") << 30 << Text::RingColor::green << u"30"_qs;
        QTest::newRow("11 still green") << 11 << Text::RingColor::green << u"11"_qs;
        QTest::newRow("10 orange") << 10 << Text::RingColor::orange << u"10"_qs;
        QTest::newRow("6 orange") << 6 << Text::RingColor::orange << u"06"_qs;
        QTest::newRow("5 red") << 5 << Text::RingColor::red << u"05"_qs;
        QTest::newRow("1 red") << 1 << Text::RingColor::red << u"01"_qs;
    }

    void ring()
    {
        QFETCH(int, remaining);
        QFETCH(Text::RingColor, color);
        QFETCH(QString, seconds);
        QCOMPARE(Text::ringColor(remaining), color);
        QCOMPARE(Text::seconds(remaining), seconds);
        QCOMPARE(Text::ringFraction(OneTimePassword { u"1"_qs, remaining, 30 }), remaining / 30.0);
    }

    void current_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<std::optional<OneTimePassword>>("expected");
        const QString base = u"otpauth://totp/Example:me?secret="_qs + rfcSecret;
        QTest::newRow("RFC 6238 at 59 s, eight digits: one second left") << base
                + u"&digits=8&period=30"_qs << qint64(59) << std::optional(OneTimePassword { u"94287082"_qs, 1, 30 });
        QTest::newRow("RFC 6238 at 1111111109 s, six digits") << base + u"&digits=6&period=30"_qs << qint64(1111111109)
                                                              << std::optional(OneTimePassword { u"081804"_qs, 1, 30 });
        QTest::newRow("period 0: no code") << base + u"&period=0"_qs << qint64(59) << std::optional<OneTimePassword>();
        QTest::newRow("nine digits: no code")
            << base + u"&digits=9"_qs << qint64(59) << std::optional<OneTimePassword>();
        QTest::newRow("not an address: no code") << u"otpauth://"_qs << qint64(59) << std::optional<OneTimePassword>();
    }

    void current()
    {
        QFETCH(QString, uri);
        QFETCH(qint64, at);
        QFETCH(std::optional<OneTimePassword>, expected);
        ManualClock clock(QDateTime::fromSecsSinceEpoch(at, Qt::UTC));
        QCOMPARE(Text::current(CredOTPAuth::withURI(uri), clock), expected);
    }

    // The seconds left; the code is a secret, read out to nobody.
    void screenReaderHearsSecondsLeftNotTheCode()
    {
        QCOMPARE(Text::accessibleDescription(OneTimePassword { u"123456"_qs, 7, 30 }), u"7 seconds left"_qs);
    }
};

QTEST_GUILESS_MAIN(TestOneTimeCodeText)
#include "TestOneTimeCodeText.moc"
