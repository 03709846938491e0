#include <QScopeGuard>
#include <QTest>
#include <QUrlQuery>

#include "core/Foundation/Cached.h"
#include "core/Foundation/DateExtensions.h"
#include "core/Foundation/ProcessProbe.h"
#include "core/Foundation/RecordCodecs.h"
#include "core/Foundation/WebLinks.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace std::chrono_literals;

namespace {

struct Owner;
using OwnerId = TypesafeWrapper<LowercaseUUID, Owner>;

struct NoteRecord {
    QString title;
    static NoteRecord fromDictionary(const QJsonObject& dictionary)
    {
        return { dictionary.value(u"title").toString() };
    }
};

} // namespace

class TestFoundationExtensions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void millisecondsRoundHalfAwayFromZero_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("milliseconds");
        QTest::newRow("0.0006 s") << 0.0006 << qint64(1);
        QTest::newRow("0.0004 s") << 0.0004 << qint64(0);
        QTest::newRow("-0.0006 s") << -0.0006 << qint64(-1);
        QTest::newRow("-0.0005 s") << -0.0005 << qint64(-1);
        QTest::newRow("far future saturates") << 1e300 << std::numeric_limits<qint64>::max();
        QTest::newRow("not a number") << std::nan("") << qint64(0);
    }
    void millisecondsRoundHalfAwayFromZero()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, milliseconds);
        QCOMPARE(millisecondsSince1970(seconds), milliseconds);
    }

    void datesRoundTripThroughMilliseconds()
    {
        const QDateTime date = dateFromMillisecondsSince1970(1'704'467'045'123);
        QCOMPARE(date, QDateTime(QDate(2024, 1, 5), QTime(15, 4, 5, 123), Qt::UTC));
        QCOMPARE(millisecondsSince1970(date), 1'704'467'045'123);
    }

    void agesAreStrict()
    {
        test::ManualClock clock;
        const QDateTime now = clock.now();
        QVERIFY(!isDayOlder(now.addSecs(-86400), clock));
        QVERIFY(isDayOlder(now.addSecs(-86401), clock));
        QVERIFY(!isTwoDayOlder(now.addSecs(-2 * 86400), clock));
        QVERIFY(isTwoDayOlder(now.addSecs(-2 * 86400 - 1), clock));
        QVERIFY(!isWeekOlder(now.addDays(-7), clock));
        QVERIFY(isWeekOlder(now.addDays(-7).addMSecs(-1), clock));
        QVERIFY(!isMonthOlder(now.addDays(-30), clock));
        QVERIFY(isMonthOlder(now.addDays(-30).addSecs(-1), clock));
    }

    void fixedFormatsUseTheCalendarYear()
    {
        // 29 December 2025 already belongs to the first week of 2026.
        const QDateTime date(QDate(2025, 12, 29), QTime(9, 5, 7), Qt::UTC);
        QCOMPARE(logString(date), QStringLiteral("2025-12-29 09:05:07"));
        QCOMPARE(logFile(date), QStringLiteral("2025-12-29_09-05-07"));
        QCOMPARE(formattedDate(date), QStringLiteral("Dec 29, 2025"));
        QCOMPARE(monthYear(date), QStringLiteral("December 2025"));
        // The styled forms follow the locale: medium or long date without the weekday, then the time.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
        QVERIFY2(shortString(date).startsWith(QStringLiteral("Dec 29, 2025, 9:05")), qPrintable(shortString(date)));
        QVERIFY(!shortString(date).contains(QStringLiteral(":07")));
        QVERIFY2(
            longString(date).startsWith(QStringLiteral("December 29, 2025, 9:05:07")), qPrintable(longString(date)));
    }

    void webLinks()
    {
        QCOMPARE(WebLinks::supportURL().path(), QStringLiteral("/support"));
        QCOMPARE(WebLinks::privacyPolicy().path(), QStringLiteral("/legal"));
        QCOMPARE(WebLinks::primaryKeyRequired().query(QUrl::FullyEncoded),
            QStringLiteral("a=16000093600&q=Please%20pair%20primary%20Quillmar"));
        QCOMPARE(WebLinks::primaryKeyRequired().host(), WebLinks::supportURL().host());
        // No Chrome extension is published, so there is no store page to open.
        QVERIFY(!WebLinks::chromeExtension());
        QCOMPARE(WebLinks::firefoxExtension().path(), QStringLiteral("/en-US/firefox/addon/quillmar-for-firefox/"));
        QCOMPARE(WebLinks::mainAppURL().scheme(), QStringLiteral("quillmargo"));
        for (const QUrl& link : { WebLinks::mainAppURL(), WebLinks::supportURL(), WebLinks::firefoxExtension() }) {
            QVERIFY2(link.isValid(), qPrintable(link.errorString()));
        }
    }

    void registerUserCarriesTheWholeAddress_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("query");
        QTest::newRow("plus is encoded") << QStringLiteral("jane+vault@example.com")
                                         << QStringLiteral("email=jane%2Bvault@example.com");
        QTest::newRow("ampersand cannot start a parameter")
            << QStringLiteral("a&admin=1@example.com") << QStringLiteral("email=a%26admin%3D1@example.com");
        QTest::newRow("space") << QStringLiteral("a b@example.com") << QStringLiteral("email=a%20b@example.com");
    }
    void registerUserCarriesTheWholeAddress()
    {
        QFETCH(QString, email);
        QFETCH(QString, query);
        const QUrl url = WebLinks::registerUser(email);
        QCOMPARE(url.path(), QStringLiteral("/getting-started"));
        QCOMPARE(url.query(QUrl::FullyEncoded), query);
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded), email);
    }

    void validURL()
    {
        QCOMPARE(WebLinks::validURL(QStringLiteral("https://example.com/a?b=c")),
            QUrl(QStringLiteral("https://example.com/a?b=c")));
        QCOMPARE(WebLinks::validURL(QStringLiteral("https://example.com/a b")), std::nullopt);
        QCOMPARE(WebLinks::validURL(QString()), std::nullopt);
    }

    void identifierCodec()
    {
        using Codec = RecordCodec<OwnerId>;
        const auto id = Codec::decode(QStringLiteral("00112233-4455-6677-8899-AABBCCDDEEFF"));
        QVERIFY(id);
        QCOMPARE(Codec::encode(id), QJsonValue(QStringLiteral("00112233-4455-6677-8899-aabbccddeeff")));
        QCOMPARE(Codec::decode(QStringLiteral("not a uuid")), std::nullopt);
        QCOMPARE(Codec::decode(42), std::nullopt);
        QCOMPARE(Codec::decode(QJsonValue::Undefined), std::nullopt);
        QVERIFY(Codec::encode(std::nullopt).isUndefined());
    }

    void dateCodec()
    {
        using Codec = RecordCodec<QDateTime>;
        const auto date = Codec::decode(QJsonValue(qint64(1'704'467'045'123)));
        QCOMPARE(date, dateFromMillisecondsSince1970(1'704'467'045'123));
        QCOMPARE(Codec::encode(date), QJsonValue(qint64(1'704'467'045'123)));
        QCOMPARE(Codec::decode(0), dateFromMillisecondsSince1970(0));
        QCOMPARE(Codec::decode(1.5), std::nullopt);
        QCOMPARE(Codec::decode(QStringLiteral("1704467045123")), std::nullopt);
        QVERIFY(Codec::encode(std::nullopt).isUndefined());
    }

    void bytesCodec()
    {
        using Codec = RecordCodec<QByteArray>;
        QCOMPARE(Codec::decode(QStringLiteral("aGVs\nbG8=")), QByteArray("hello"));
        QCOMPARE(Codec::encode(QByteArray(60, 'x')).toString().contains(u'\n'), false);
        QCOMPARE(Codec::decode(QStringLiteral("a===")), std::nullopt);
        QCOMPARE(Codec::decode(5), std::nullopt);
    }

    void wholeRecords()
    {
        QCOMPARE(decodeRecord<NoteRecord>(R"({"title":"Bank"})").title, QStringLiteral("Bank"));
        try {
            decodeRecord<NoteRecord>("[1, 2]");
            QFAIL("an array is no record");
        } catch (const DecodingError& error) {
            QCOMPARE(error.code(), DecodingErrorCode::valueNotFound);
            QCOMPARE(error.debugDescription(), QStringLiteral("Data is not JSON dictionary"));
            QVERIFY(error.codingPath().isEmpty());
        }
        try {
            decodeRecord<NoteRecord>("{\"title\":");
            QFAIL("malformed JSON is no record");
        } catch (const DecodingError& error) {
            QCOMPARE(error.code(), DecodingErrorCode::dataCorrupted);
        }
    }

    void cachedComputesOnce()
    {
        Cached<QString> title;
        int calls = 0;
        const auto compute = [&] {
            ++calls;
            return QStringLiteral("Bank");
        };
        QCOMPARE(title.getValue(compute), QStringLiteral("Bank"));
        QCOMPARE(title.getValue(compute), QStringLiteral("Bank"));
        QCOMPARE(calls, 1);
    }

    // Any value of the variable counts, an empty one too; only its absence does not.
    void unitTestProbeFollowsTheEnvironment()
    {
        const QByteArray name(UnitTestEnvironmentVariable);
        const bool wasSet = qEnvironmentVariableIsSet(name.constData());
        const QByteArray previous = qgetenv(name.constData());
        const auto restore = qScopeGuard([&] {
            if (wasSet) {
                qputenv(name.constData(), previous);
            } else {
                qunsetenv(name.constData());
            }
        });
        qunsetenv(name.constData());
        QVERIFY(!isRunningUnitTest());
        qputenv(name.constData(), QByteArray());
        QVERIFY(isRunningUnitTest());
        qputenv(name.constData(), QByteArrayLiteral("core_Foundation_TestFoundationExtensions"));
        QVERIFY(isRunningUnitTest());
    }
};

QTEST_GUILESS_MAIN(TestFoundationExtensions)
#include "TestFoundationExtensions.moc"
