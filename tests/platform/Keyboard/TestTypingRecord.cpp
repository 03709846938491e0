#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Keyboard/linux/TypingRecord.h"

using namespace quillmar;
using Record = platform::TypingRecord;

namespace {

// A process that has ended: its id names no process now.
Record::Writer goneWriter()
{
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), QStringList {});
    ended.waitForStarted();
    const qint64 pid = ended.processId();
    ended.waitForFinished();
    return { pid, 1 };
}

QByteArray recordOf(const Record::Writer& writer, const QByteArray& rest)
{
    return "writer " + QByteArray::number(writer.pid) + ' ' + QByteArray::number(writer.started) + '\n' + rest;
}

} // namespace

// The record of what typing changed in the keyboard, in a runtime folder of the test's own: what is
// taken from it at the next start, and what is passed over.
class TestTypingRecord : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_runtime;
    QString path() const { return m_runtime.filePath(QStringLiteral("quillmar-typing-:7")); }

private Q_SLOTS:
    void init()
    {
        QFile::remove(path());
        QVERIFY(!QFile::exists(path()));
    }

    // A crashed run's record is taken once, whole; a running writer's record is left to it.
    void aGoneWritersRecordIsTakenOnce()
    {
        Record record(path());
        record.setLayout(QByteArray("evdev\0pc105\0gr\0\0", 16));
        record.setLocks(0x12);
        record.setKeys({ { 255, 0x3b1 }, { 254, 0x1000430 }, { 8, 0x61 } });
        record.save();
        // This process wrote it and runs.
        QCOMPARE(Record(path()).takeLeftovers(), std::nullopt);
        QVERIFY(QFile::exists(path()));

        const Record::Writer gone = goneWriter();
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        text = recordOf(gone, text.mid(text.indexOf('\n') + 1));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const std::optional<Record::Contents> left = Record(path()).takeLeftovers();
        QVERIFY(left);
        QCOMPARE(left->writer, gone);
        QCOMPARE(left->layout, QByteArray("evdev\0pc105\0gr\0\0", 16));
        QCOMPARE(left->locks, 0x12u);
        QCOMPARE(left->keys, (QList<Record::Binding> { { 255, 0x3b1 }, { 254, 0x1000430 }, { 8, 0x61 } }));
        QVERIFY(!QFile::exists(path()));
        QCOMPARE(Record(path()).takeLeftovers(), std::nullopt);

        // Nothing changed any more: no record.
        record.setLocks(0);
        record.setKeys({});
        record.save();
        QVERIFY(!QFile::exists(path()));
    }

    // A save cut short by the end of its process leaves a half-made copy beside the record: it goes
    // when a later start takes the leftovers, with or without a record, but not while the record's
    // writer runs, whose save it may be.
    void halfMadeSavesGoWithTheirWriter()
    {
        const auto halfMade = [this](const char* suffix) {
            QFile copy(path() + QLatin1String(suffix));
            return copy.open(QIODevice::WriteOnly) && copy.write("writer ") > 0;
        };
        QVERIFY(halfMade(".a1B2c3"));
        QCOMPARE(Record(path()).takeLeftovers(), std::nullopt);
        QVERIFY(!QFile::exists(path() + QStringLiteral(".a1B2c3")));

        Record record(path());
        record.setKeys({ { 255, 0x3b1 } });
        record.save();
        QVERIFY(halfMade(".x9Y8z7"));
        QCOMPARE(Record(path()).takeLeftovers(), std::nullopt);
        QVERIFY(QFile::exists(path() + QStringLiteral(".x9Y8z7")));

        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(recordOf(goneWriter(), "layout 6576646576\nlocks 0\nkey 255 945\n"));
        file.close();
        // Not a save of the record's: another name, or another length.
        QVERIFY(halfMade(".other"));
        QVERIFY(halfMade(".a1B2c3d"));
        QVERIFY(Record(path()).takeLeftovers());
        QVERIFY(!QFile::exists(path() + QStringLiteral(".x9Y8z7")));
        QVERIFY(QFile::exists(path() + QStringLiteral(".other")));
        QVERIFY(QFile::exists(path() + QStringLiteral(".a1B2c3d")));
        QFile::remove(path() + QStringLiteral(".other"));
        QFile::remove(path() + QStringLiteral(".a1B2c3d"));
    }

    void hostileTextsArePassedOver_data()
    {
        QTest::addColumn<QByteArray>("text");
        const Record::Writer gone { 4194303, 1 };
        const QByteArray layout = "layout 6576646576\n";
        QTest::newRow("keycode beyond X's") << recordOf(gone, layout + "locks 2\nkey 300 97\n");
        QTest::newRow("keycode below X's") << recordOf(gone, layout + "locks 2\nkey 7 97\n");
        QTest::newRow("keycode in hex") << recordOf(gone, layout + "locks 2\nkey 0x2c 97\n");
        QTest::newRow("negative keycode") << recordOf(gone, layout + "locks 2\nkey -1 97\n");
        QTest::newRow("keycode twice") << recordOf(gone, layout + "locks 0\nkey 250 97\nkey 250 98\n");
        QTest::newRow("keycode without its keysym, as older runs wrote")
            << recordOf(gone, layout + "locks 2\nkey 250\n");
        QTest::newRow("keysym none") << recordOf(gone, layout + "locks 2\nkey 250 0\n");
        QTest::newRow("keysym beyond 29 bits") << recordOf(gone, layout + "locks 2\nkey 250 536870912\n");
        QTest::newRow("locks beyond eight modifiers") << recordOf(gone, layout + "locks 511\n");
        QTest::newRow("no locks line") << recordOf(gone, layout + "key 250 97\n");
        QTest::newRow("no writer") << QByteArray(layout + "locks 2\nkey 250 97\n");
        QTest::newRow("writer without start") << QByteArray("writer 12\n" + layout + "locks 2\n");
        QTest::newRow("layout not in hex") << recordOf(gone, "layout us\nlocks 2\n");
        QTest::newRow("line of another kind") << recordOf(gone, layout + "locks 2\nchars abc\n");
        QTest::newRow("cut short") << recordOf(gone, layout + "locks 2\nkey 25 97");
        QTest::newRow("blanks") << recordOf(gone, layout + "locks  2\n");
        QTest::newRow("bytes") << QByteArray("\x7f"
                                             "ELF\x02\x01\x01\0\0\0\n",
            11);
        QTest::newRow("empty") << QByteArray();
    }

    // A record in any other form than the one written is nobody's: nothing of it is taken, and it is
    // removed.
    void hostileTextsArePassedOver()
    {
        QFETCH(QByteArray, text);
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QCOMPARE(Record(path()).takeLeftovers(), std::nullopt);
        QVERIFY(!QFile::exists(path()));
    }

    void hostileFilesArePassedOver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a link to another file") << QStringLiteral("link");
        QTest::newRow("a hard link to another file") << QStringLiteral("hard link");
        QTest::newRow("a pipe") << QStringLiteral("pipe");
        QTest::newRow("a 280 MiB file") << QStringLiteral("large");
        QTest::newRow("another user's file") << QStringLiteral("other user");
    }

    // What is found under the record's name is read only if it is a small plain file of the user's own:
    // a start never waits on it, never reads much of it, and never writes through it.
    void hostileFilesArePassedOver()
    {
        QFETCH(QString, kind);
        const QString other = m_runtime.filePath(QStringLiteral("other"));
        // A record in the right form, as it would be taken.
        const QByteArray text = recordOf(goneWriter(), "layout 6576646576\nlocks 2\nkey 250 97\n");
        QFile file(kind == u"link" || kind == u"hard link" ? other : path());
        if (kind != u"pipe") {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
            file.close();
        }
        const QByteArray path = QFile::encodeName(this->path());
        if (kind == u"link") {
            QVERIFY(QFile::link(other, this->path()));
        } else if (kind == u"hard link") {
            QCOMPARE(::link(QFile::encodeName(other).constData(), path.constData()), 0);
        } else if (kind == u"pipe") {
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (kind == u"large") {
            QVERIFY(file.resize(280 * 1024 * 1024));
        } else if (kind == u"other user" && ::chown(path.constData(), ::geteuid() + 1, ::getegid()) != 0) {
            QSKIP("the test cannot give a file to another user");
        }
        QCOMPARE(Record(this->path()).takeLeftovers(), std::nullopt);
        struct stat found { };
        QVERIFY(::lstat(path.constData(), &found) != 0);

        // Written anew, the record takes the name for itself; the other file keeps what it held.
        if (kind == u"link") {
            QVERIFY(QFile::link(other, this->path()));
        } else if (kind == u"hard link") {
            QCOMPARE(::link(QFile::encodeName(other).constData(), path.constData()), 0);
        }
        Record record(this->path());
        record.setLocks(1);
        record.save();
        QVERIFY(::lstat(path.constData(), &found) == 0 && S_ISREG(found.st_mode) && found.st_nlink == 1);
        QVERIFY((found.st_mode & 0077) == 0);
        if (QFile::exists(other)) {
            QFile kept(other);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), text);
        }
        QFile::remove(other);
    }
};

QTEST_GUILESS_MAIN(TestTypingRecord)
#include "TestTypingRecord.moc"
