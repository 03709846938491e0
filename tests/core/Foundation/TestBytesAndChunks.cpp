#include <QTest>

#include <vector>

#include "core/Foundation/ListChunks.h"
#include "core/Foundation/ListEdit.h"
#include "core/Foundation/UuidBytes.h"

using namespace quillmar;

class TestBytesAndChunks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void uuidRoundTripsThroughItsBytes()
    {
        const QUuid uuid(QStringLiteral("00112233-4455-6677-8899-AABBCCDDEEFF"));
        const QByteArray bytes = uuidData(uuid);
        QCOMPARE(bytes, QByteArray::fromHex("00112233445566778899aabbccddeeff"));
        QCOMPARE(uuidFromData(bytes), uuid);
        // A slice of a longer buffer serves as well.
        const QByteArray padded = "xx" + bytes + "yy";
        QCOMPARE(uuidFromData(QByteArrayView(padded).sliced(2, 16)), uuid);
    }

    void uuidNeedsExactlySixteenBytes()
    {
        QCOMPARE(uuidFromData(QByteArray(15, 'a')), std::nullopt);
        QCOMPARE(uuidFromData(QByteArray(17, 'a')), std::nullopt);
        QCOMPARE(uuidFromData(QByteArray()), std::nullopt);
    }

    void readsBigEndianIntegers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<quint64>("expected");
        QTest::newRow("nine bytes from 0")
            << QByteArray::fromHex("010203040506070809") << qsizetype(0) << quint64(0x0102030405060708);
        QTest::newRow("nine bytes from 1")
            << QByteArray::fromHex("010203040506070809") << qsizetype(1) << quint64(0x0203040506070809);
        QTest::newRow("three bytes fill the high end")
            << QByteArray::fromHex("aabbcc") << qsizetype(0) << quint64(0xAABBCC0000000000);
        QTest::newRow("top bit set") << QByteArray::fromHex("ff00000000000001") << qsizetype(0)
                                     << quint64(0xFF00000000000001);
        QTest::newRow("empty") << QByteArray() << qsizetype(0) << quint64(0);
        QTest::newRow("past the end reads zeros")
            << QByteArray::fromHex("0102030405060708") << qsizetype(6) << quint64(0x0708000000000000);
    }
    void readsBigEndianIntegers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, from);
        QFETCH(quint64, expected);
        QCOMPARE(uint64FromBytes(bytes, from), expected);
    }

    void sliceCountsItsOwnLength()
    {
        const QByteArray whole = QByteArray::fromHex("00aabbcc112233445566");
        // Three bytes of the slice are read; nothing beyond the slice leaks in.
        QCOMPARE(uint64FromBytes(QByteArrayView(whole).sliced(1, 3), 0), quint64(0xAABBCC0000000000));
    }

    void chunksLists()
    {
        using Chunks = QList<QList<int>>;
        QCOMPARE(chunked(QList<int> { 1, 2, 3, 4, 5 }, 2), (Chunks { { 1, 2 }, { 3, 4 }, { 5 } }));
        QCOMPARE(chunked(QList<int> { 1, 2, 3 }, 10), (Chunks { { 1, 2, 3 } }));
        QCOMPARE(chunked(QList<int> { 1, 2, 3, 4 }, 2), (Chunks { { 1, 2 }, { 3, 4 } }));
        QVERIFY(chunked(QList<int> {}, 2).isEmpty());
        QVERIFY(chunked(QList<int> { 1, 2 }, 0).isEmpty());
        QVERIFY(chunked(QList<int> { 1, 2 }, -1).isEmpty());
        QCOMPARE(
            chunked(std::vector<QString> { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }, 2).size(),
            2);
    }

    // At any place, an insertion into a list with room at its end, made by taking an entry out, keeps
    // the list's storage: QList's own insert takes fresh memory for one at its front, and its own
    // removal at the front leaves the room where an insertion does not use it.
    void insertsInPlaceInTheRoomAtTheEnd_data()
    {
        QTest::addColumn<qsizetype>("at");
        QTest::newRow("front") << qsizetype(0);
        QTest::newRow("second") << qsizetype(1);
        QTest::newRow("middle") << qsizetype(500);
        QTest::newRow("end") << qsizetype(999);
    }

    void insertsInPlaceInTheRoomAtTheEnd()
    {
        QFETCH(qsizetype, at);
        QList<QString> list;
        list.reserve(1000);
        for (int i = 0; i < 1000; ++i) {
            list.append(QString::number(i));
        }
        // Full, as a sorted list handed out is: its room comes from the first entry, taken out.
        eraseInPlace(list, 0, 1);
        QList<QString> expected = list;
        expected.insert(at, QStringLiteral("new"));
        const QString* storage = list.constData();
        insertInPlace(list, at, QStringLiteral("new"));
        QCOMPARE(list, expected);
        QCOMPARE(list.constData(), storage);
    }
};

QTEST_GUILESS_MAIN(TestBytesAndChunks)
#include "TestBytesAndChunks.moc"
