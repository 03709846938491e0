#include <QBuffer>
#include <QTest>

#include "core/Networking/AnswerBody.h"

using namespace quillmar;

class TestAnswerBody : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leavesRoomAfterTheText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short") << QByteArray(R"({"status":0})");
        QTest::newRow("large") << QByteArray(1 << 20, 'x');
    }
    void leavesRoomAfterTheText()
    {
        QFETCH(QByteArray, text);
        QBuffer device(&text);
        QVERIFY(device.open(QIODevice::ReadOnly));
        const QByteArray body = readAnswerBody(device);
        QCOMPARE(body, text);
        QVERIFY(body.capacity() - body.size() >= AnswerBodySlack);
        QVERIFY(device.atEnd());
    }
};

QTEST_GUILESS_MAIN(TestAnswerBody)
#include "TestAnswerBody.moc"
