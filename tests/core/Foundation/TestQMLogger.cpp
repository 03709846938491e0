#include <QTest>

#include "base/LogStore.h"
#include "base/QMLogger.h"
#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"

using namespace quillmar;

class TestQMLogger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void redactsByMarkAndKind_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unmarked string") << QStringLiteral("key %s: %@") << QStringLiteral("key <private>: <private>");
        QTest::newRow("public string") << QStringLiteral("key %{public}s") << QStringLiteral("key Users");
        QTest::newRow("private scalar") << QStringLiteral("n=%{private}d") << QStringLiteral("n=<private>");
        QTest::newRow("unmarked scalar") << QStringLiteral("n=%ld") << QStringLiteral("n=42");
        QTest::newRow("percent") << QStringLiteral("100%% %{public}@") << QStringLiteral("100% Users");
    }
    void redactsByMarkAndKind()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        const bool usesNumber = format.contains(u'd');
        const QString rendered
            = usesNumber ? QMLogger::render(format, { 42 }) : QMLogger::render(format, { "Users", "x" });
        QCOMPARE(rendered, expected);
    }

    // An error is shown where the line marks it public, except one that may quote what it read: a
    // decoding error names the keys that led to the value and often the value itself.
    void errorsThatQuoteTheirInputStayPrivate()
    {
        try {
            json::decode<QMap<QString, int>>(QJsonObject { { u"ann@example.com"_qs, u"Ann"_qs } });
            QFAIL("expected a decoding error");
        } catch (const DecodingError& error) {
            QVERIFY(QString::fromUtf8(error.what()).contains(u"ann@example.com"));
            QCOMPARE(QMLogger::render(u"Failed: %{public}@", { error }), u"Failed: <private>"_qs);
        }
        const Error plain(u"The answer is too large."_qs);
        QCOMPARE(QMLogger::render(u"Failed: %{public}@", { plain }), u"Failed: The answer is too large."_qs);
        QCOMPARE(QMLogger::render(u"Failed: %@", { plain }), u"Failed: <private>"_qs);
    }

    void storesEntriesWithCategoryAndOrder()
    {
        LogStore::shared().clear();
        const QDateTime start = QDateTime::currentDateTimeUtc();
        QMLogger::generic().error(u"first %{public}s", { "a" });
        QMLogger::websocket().info(u"second");
        const auto entries = LogStore::shared().entries(start);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].subsystem, QStringLiteral("com.quillmar.quillmarGo"));
        QCOMPARE(entries[0].category, QStringLiteral("Generic"));
        QCOMPARE(entries[1].category, QStringLiteral("WebSocket"));
        QCOMPARE(entries[0].message, QStringLiteral("first a"));
        QVERIFY(entries[0].sequence < entries[1].sequence);
        QCOMPARE(QMLogger::all().size(), 15);
    }

    void storeIsBounded()
    {
        LogStore store(3);
        for (int i = 0; i < 5; ++i) {
            store.append(LogLevel::Info, QStringLiteral("s"), QStringLiteral("c"), QString::number(i));
        }
        const auto entries = store.entries({});
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.first().message, QStringLiteral("2"));
    }

    void storeBoundsMessagesAndTheirTotalLength()
    {
        LogStore store(100, 10, 100);
        store.append(LogLevel::Info, QStringLiteral("s"), QStringLiteral("c"), QString(25, u'x'));
        QCOMPARE(store.entries({}).constFirst().message, QString(10, u'x') + QStringLiteral("… (15 characters cut)"));
        for (int i = 0; i < 30; ++i) {
            store.append(
                LogLevel::Info, QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("entry %1").arg(i, 2));
        }
        // Each entry is 8 characters: the store keeps the newest ones that fit in its total.
        const auto entries = store.entries({});
        QCOMPARE(entries.size(), 100 / 8);
        QCOMPARE(entries.constLast().message, QStringLiteral("entry 29"));
    }
};

QTEST_GUILESS_MAIN(TestQMLogger)
#include "TestQMLogger.moc"
