#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "safari-extension/Models/JSONValue.h"

using namespace quillmar::safari;

class TestJSONValue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lenientReadings_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("boolean");

        QTest::newRow("string") << QJsonValue("abc") << "abc" << 0.0 << false;
        QTest::newRow("numeric string") << QJsonValue("12.5") << "12.5" << 12.5 << false;
        QTest::newRow("yes in capitals") << QJsonValue("YES") << "YES" << 0.0 << true;
        for (const char* word : { "true", "y", "t", "1", "Yes" }) {
            QTest::newRow(word) << QJsonValue(word) << word << (QByteArray(word) == "1" ? 1.0 : 0.0) << true;
        }
        QTest::newRow("integral number is its digits") << QJsonValue(123) << "123" << 123.0 << true;
        QTest::newRow("large integer") << QJsonValue(qint64(9007199254740991)) << "9007199254740991"
                                       << 9007199254740991.0 << true;
        QTest::newRow("fraction") << QJsonValue(0.5) << "0.5" << 0.5 << true;
        QTest::newRow("zero") << QJsonValue(0) << "0" << 0.0 << false;
        QTest::newRow("true") << QJsonValue(true) << "true" << 1.0 << true;
        QTest::newRow("false") << QJsonValue(false) << "false" << 0.0 << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "" << 0.0 << false;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << "" << 0.0 << false;
        QTest::newRow("object") << QJsonValue(QJsonObject { { "a", 1 } }) << "" << 0.0 << false;
    }
    void lenientReadings()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(bool, boolean);
        QCOMPARE(JSONValue::textValue(value), text);
        QCOMPARE(JSONValue::numberValue(value), number);
        QCOMPARE(JSONValue::boolValue(value), boolean);
    }

    void missingIsNotNull()
    {
        const QJsonObject object { { "n", QJsonValue::Null } };
        QVERIFY(JSONValue::member(object, "n").isNull());
        QVERIFY(JSONValue::member(object, "m").isUndefined());
        QVERIFY(JSONValue::member(QJsonArray { 1 }, "n").isUndefined());
    }

    void deepMerge_data()
    {
        QTest::addColumn<QJsonValue>("a");
        QTest::addColumn<QJsonValue>("b");
        QTest::addColumn<QJsonValue>("merged");

        QTest::newRow("objects member by member")
            << QJsonValue(QJsonObject { { "x", 1 }, { "o", QJsonObject { { "p", 1 } } } })
            << QJsonValue(QJsonObject { { "y", 2 }, { "o", QJsonObject { { "q", 2 } } }, { "x", 3 } })
            << QJsonValue(QJsonObject { { "x", 3 }, { "y", 2 }, { "o", QJsonObject { { "p", 1 }, { "q", 2 } } } });
        QTest::newRow("lists joined, a first") << QJsonValue(QJsonArray { 1, 2 }) << QJsonValue(QJsonArray { 2, 3 })
                                               << QJsonValue(QJsonArray { 1, 2, 2, 3 });
        QTest::newRow("same kind: b wins") << QJsonValue("a") << QJsonValue("b") << QJsonValue("b");
        QTest::newRow("scalars of two kinds: a stays") << QJsonValue("a") << QJsonValue(7) << QJsonValue("a");
        QTest::newRow("kinds differ at the top: a stays")
            << QJsonValue(QJsonObject { { "x", 1 } }) << QJsonValue(QJsonArray { 1 })
            << QJsonValue(QJsonObject { { "x", 1 } });
        QTest::newRow("kinds differ inside: b's member")
            << QJsonValue(QJsonObject { { "x", QJsonArray { 1 } } }) << QJsonValue(QJsonObject { { "x", "text" } })
            << QJsonValue(QJsonObject { { "x", "text" } });
    }
    void deepMerge()
    {
        QFETCH(QJsonValue, a);
        QFETCH(QJsonValue, b);
        QFETCH(QJsonValue, merged);
        QCOMPARE(JSONValue::deepMerge(a, b), merged);
    }

    void textRoundTrips()
    {
        const QJsonObject object { { "command", "ask" }, { "data", QJsonArray { 1, "ü" } } };
        const QString text = *JSONValue::prettyText(object);
        QVERIFY(text.contains(u'\n'));
        QCOMPARE(JSONValue::parse(text), QJsonValue(object));
        QCOMPARE(*JSONValue::prettyText(QJsonValue("a\"b")), QStringLiteral("\"a\\\"b\""));
        QCOMPARE(*JSONValue::prettyText(QJsonValue(QJsonValue::Null)), QStringLiteral("null"));
        QCOMPARE(JSONValue::prettyText(QJsonValue(QJsonValue::Undefined)), std::nullopt);
        QCOMPARE(JSONValue::parse("true"), QJsonValue(true));
        QCOMPARE(JSONValue::parse("1, 2"), QJsonValue(QJsonValue::Null));
        QCOMPARE(JSONValue::parse(""), QJsonValue(QJsonValue::Null));
    }
};

QTEST_GUILESS_MAIN(TestJSONValue)
#include "TestJSONValue.moc"
