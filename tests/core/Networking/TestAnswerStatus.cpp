#include <QTest>

#include "core/Foundation/JsonCoding.h"
#include "core/Networking/APIResponse.h"
#include "core/Networking/AnswerStatus.h"

using namespace quillmar;

class TestAnswerStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only the top-level "status" of a well-formed object may count; when the scan cannot tell, the
    // full decoder decides, so every "true" must agree with it.
    void readsOnlyTheTopLevelStatus_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("plainSuccess");
        QTest::newRow("plain 0") << QByteArray(R"({"status":0})") << true;
        QTest::newRow("blanks everywhere") << QByteArray(" \r\n{ \"status\" :\t0 , \"a\" : [ 1 ] }\n") << true;
        QTest::newRow("after a large member")
            << QByteArray("{\"vaultData\":[{\"x\":\"ab\\\"c\"}],\"status\":0}") << true;
        QTest::newRow("failure code") << QByteArray(R"({"status":-222})") << false;
        QTest::newRow("code starting with 0") << QByteArray(R"({"status":01})") << false;
        QTest::newRow("0 spelled otherwise") << QByteArray(R"({"status":0.0})") << false;
        QTest::newRow("0 as text") << QByteArray(R"({"status":"0"})") << false;
        QTest::newRow("none") << QByteArray(R"({"a":1})") << false;
        QTest::newRow("empty object") << QByteArray("{}") << false;
        QTest::newRow("only nested") << QByteArray(R"({"data":{"status":0}})") << false;
        QTest::newRow("nested 0, top failure") << QByteArray(R"({"data":{"status":0},"status":-1})") << false;
        QTest::newRow("nested failure, top 0") << QByteArray(R"({"data":[{"status":-1}],"status":0})") << true;
        QTest::newRow("inside a string") << QByteArray("{\"note\":\"\\\",\\\"status\\\":0,\\\"\",\"status\":-1}")
                                         << false;
        QTest::newRow("string ending in backslashes") << QByteArray("{\"a\":\"\\\\\\\\\",\"status\":0}") << true;
        QTest::newRow("escaped quote then status")
            << QByteArray("{\"a\":\"\\\\\\\"\\\"status\\\":0\",\"b\":1}") << false;
        QTest::newRow("escaped key") << QByteArray("{\"st\\u0061tus\":0}") << false;
        QTest::newRow("twice") << QByteArray(R"({"status":0,"status":-1})") << false;
        QTest::newRow("array at the top") << QByteArray(R"([{"status":0}])") << false;
        QTest::newRow("cut short") << QByteArray("{\"status\":0,\"a\":\"xyz") << false;
        QTest::newRow("text after the object") << QByteArray(R"({"status":0} {"status":-1})") << false;
    }
    void readsOnlyTheTopLevelStatus()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, plainSuccess);
        QCOMPARE(AnswerStatus::isPlainSuccess(body), plainSuccess);
        if (plainSuccess) {
            QCOMPARE(json::decodeFromBytes<APIResponse>(body).status, 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestAnswerStatus)
#include "TestAnswerStatus.moc"
