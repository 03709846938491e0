#include <QTest>

#include "core/Networking/AnswerShape.h"
#include "core/Networking/QMJSONDecoder.h"

using namespace quillmar;

class TestAnswerShape : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a parser makes of a text, counted without one: containers, values, string bytes, what
    // simdjson indexes, the deepest nesting, and whether a member name may be renamed.
    void countsWhatAParserWouldMake_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("containers");
        QTest::addColumn<int>("scalars");
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("stringBytes");
        QTest::addColumn<int>("structurals");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("renamableKey");
        QTest::newRow("empty") << QByteArray() << 0 << 0 << 0 << 0 << 0 << 0 << false;
        QTest::newRow("empty object") << QByteArray(" { } ") << 1 << 0 << 0 << 0 << 2 << 1 << false;
        QTest::newRow("members") << QByteArray(R"({"status":0,"list":[1.5,true,null,"ab"]})") << 2 << 7 << 2 << 12 << 17
                                 << 2 << false;
        QTest::newRow("zeros") << QByteArray("[0,0,0]") << 1 << 3 << 0 << 0 << 7 << 1 << false;
        QTest::newRow("snake-case name") << QByteArray(R"({"user_id":"a_b"})") << 1 << 2 << 1 << 10 << 5 << 1 << true;
        QTest::newRow("underscore in a value only")
            << QByteArray(R"({"id":"a_b"})") << 1 << 2 << 1 << 5 << 5 << 1 << false;
        QTest::newRow("escaped name") << QByteArray(R"({"user\u005fid":1})") << 1 << 2 << 1 << 12 << 5 << 1 << true;
        QTest::newRow("name before blanks and colon")
            << QByteArray("{\"a_b\" \n : 1}") << 1 << 2 << 1 << 3 << 5 << 1 << true;
        QTest::newRow("escaped quotes") << QByteArray("[\"a\\\"b\\\\\",\"c\"]") << 1 << 2 << 0 << 7 << 5 << 1 << false;
        QTest::newRow("nesting") << QByteArray("[[[[]]],[[]]]") << 6 << 0 << 0 << 0 << 13 << 4 << false;
        QTest::newRow("closing more than opened") << QByteArray("]]][[") << 2 << 0 << 0 << 0 << 5 << 2 << false;
        QTest::newRow("unterminated string") << QByteArray("[\"abc") << 1 << 1 << 0 << 3 << 2 << 1 << false;
        QTest::newRow("stray bytes between separators")
            << QByteArray("[ab cd,!]") << 1 << 3 << 0 << 0 << 6 << 1 << false;
    }
    void countsWhatAParserWouldMake()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, containers);
        QFETCH(int, scalars);
        QFETCH(int, keys);
        QFETCH(int, stringBytes);
        QFETCH(int, structurals);
        QFETCH(int, depth);
        QFETCH(bool, renamableKey);
        const AnswerShape shape = AnswerShape::of(text);
        QCOMPARE(int(shape.containers), containers);
        QCOMPARE(int(shape.scalars), scalars);
        QCOMPARE(int(shape.keys), keys);
        QCOMPARE(int(shape.stringBytes), stringBytes);
        QCOMPARE(int(shape.structurals), structurals);
        QCOMPARE(shape.depth, depth);
        QCOMPARE(shape.renamableKey, renamableKey);
    }

    // A text of strings stays well inside the tree's budget; one of small values, as long, does not.
    void treeBudgetTellsStringsFromSmallValues()
    {
        const QByteArray strings = "[\"" + QByteArray(16 << 20, 'A') + "\"]";
        QVERIFY(QMJSONDecoder::treeCost(AnswerShape::of(strings)) <= QMJSONDecoder::TreeBudget);
        QByteArray zeros = QByteArray("0,").repeated(4 << 20);
        zeros = '[' + zeros.chopped(1) + ']';
        QVERIFY(QMJSONDecoder::treeCost(AnswerShape::of(zeros)) > QMJSONDecoder::TreeBudget);
        // A list's elements cost more than an object's members, and a renamed key makes a second tree.
        QVERIFY(
            QMJSONDecoder::treeCost(AnswerShape::of("[0,0]")) > QMJSONDecoder::treeCost(AnswerShape::of(R"({"a":0})")));
        const AnswerShape plain = AnswerShape::of(R"([{"ab":0}])");
        const AnswerShape snake = AnswerShape::of(R"([{"a_":0}])");
        QCOMPARE(QMJSONDecoder::treeCost(snake), 2 * QMJSONDecoder::treeCost(plain));
    }
};

QTEST_GUILESS_MAIN(TestAnswerShape)
#include "TestAnswerShape.moc"
