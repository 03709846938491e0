#include <cstdint>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>

#include "core/Networking/AnswerBody.h"
#include "core/Networking/AnswerContent.h"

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

    // A download of tens of megabytes is received into room backed by huge pages where the system
    // gives them on request, instead of thousands of fresh pages each faulted in on first touch.
    // The advice shows as the "hg" flag of the memory's mapping.
    void largeAnswerIsReceivedIntoHugePages_data()
    {
        QTest::addColumn<qint64>("announcedSize");
        QTest::newRow("size announced") << qint64(16) * 1024 * 1024;
        QTest::newRow("size not announced") << qint64(-1);
    }
    void largeAnswerIsReceivedIntoHugePages()
    {
        QFETCH(qint64, announcedSize);
        if (!QDir(QStringLiteral("/sys/kernel/mm/transparent_hugepage")).exists()) {
            QSKIP("This system has no huge pages to ask for");
        }
        QByteArray text(16 * 1024 * 1024, 'x');
        QBuffer device(&text);
        QVERIFY(device.open(QIODevice::ReadOnly));
        AnswerContent content({}, announcedSize, qint64(64) * 1024 * 1024);
        // As the transport reads: piece by piece where no size was announced.
        while (!device.atEnd()) {
            QByteArray piece = device.read(1 << 20);
            QBuffer pieceDevice(&piece);
            QVERIFY(pieceDevice.open(QIODevice::ReadOnly));
            content.read(pieceDevice);
        }
        content.finish();
        const QByteArray body = content.takeBody();
        QCOMPARE(body, text);

        const std::uintptr_t hugePage = std::uintptr_t(2) << 20;
        const std::uintptr_t probe
            = (reinterpret_cast<std::uintptr_t>(body.constData()) + body.size() / 2) & ~(hugePage - 1);
        QFile maps(QStringLiteral("/proc/self/smaps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        bool inMapping = false;
        bool found = false;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            // A mapping's first line is "start-end perms ..."; the lines after it are "Name: value".
            const qsizetype dash = line.indexOf('-');
            const qsizetype space = line.indexOf(' ');
            bool startRead = false;
            bool endRead = false;
            const std::uintptr_t start = dash > 0 ? line.left(dash).toULongLong(&startRead, 16) : 0;
            const std::uintptr_t end
                = space > dash && dash > 0 ? line.mid(dash + 1, space - dash - 1).toULongLong(&endRead, 16) : 0;
            if (startRead && endRead) {
                inMapping = start <= probe && probe < end;
            } else if (inMapping && line.startsWith("VmFlags:")) {
                QVERIFY2(line.split(' ').contains("hg"), line.constData());
                found = true;
            }
        }
        QVERIFY(found);
    }

    // Content of unknown size, sent as it is or gzip-coded, is read into one room made at the start for
    // the largest the limit allows, instead of being copied into a larger room as it grows (which held
    // it twice over at the limit); reading stops one byte past the limit.
    void contentOfUnknownSizeIsReadIntoOneRoom_data()
    {
        QTest::addColumn<QByteArray>("coding");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("tooLarge");
        constexpr qint64 limit = qint64(8) << 20;
        QTest::newRow("at the limit") << QByteArray() << limit << false;
        QTest::newRow("past the limit") << QByteArray() << limit + 1 << true;
        QTest::newRow("gzip past the limit") << QByteArray("gzip") << 4 * limit << true;
    }
    void contentOfUnknownSizeIsReadIntoOneRoom()
    {
        QFETCH(QByteArray, coding);
        QFETCH(qint64, size);
        QFETCH(bool, tooLarge);
        constexpr qint64 limit = qint64(8) << 20;
        const QByteArray text(size, 'x');
        AnswerContent content(coding, -1, limit);
        QByteArray sent = text;
        if (!coding.isEmpty()) {
            // qCompress's zlib stream as a gzip member: its deflate data between a gzip header and a
            // trailer that is never reached.
            const QByteArray zlib = qCompress(text, 1);
            sent = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10) + zlib.mid(6, zlib.size() - 10)
                + QByteArray(8, '\0');
        }
        for (qint64 at = 0; at < sent.size() && content.fault() == AnswerContent::Fault::none; at += 1 << 20) {
            QByteArray piece = sent.mid(at, 1 << 20);
            QBuffer pieceDevice(&piece);
            QVERIFY(pieceDevice.open(QIODevice::ReadOnly));
            content.read(pieceDevice);
        }
        content.finish();
        if (tooLarge) {
            QCOMPARE(content.fault(), AnswerContent::Fault::tooLarge);
            return;
        }
        QCOMPARE(content.fault(), AnswerContent::Fault::none);
        const QByteArray body = content.takeBody();
        QCOMPARE(body, text);
        // The room made at the start: grown by halves, it would have stopped short of it.
        QVERIFY(body.capacity() >= limit + 1 + AnswerBodySlack);
    }
};

QTEST_GUILESS_MAIN(TestAnswerBody)
#include "TestAnswerBody.moc"
