#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestWorkerPool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A thread that ends runs its libraries' per-thread clean-up, which must not meet the process's exit
    // handlers: the pools' threads outlive the application object, whose end waits for their work.
    void workInFlightEndsBeforeTheApplicationAndTheThreadsStay()
    {
        QProcess program;
        program.start(QStringLiteral(QUILLMAR_POOLS_AT_EXIT), {});
        QVERIFY(program.waitForFinished(30'000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString output = QString::fromUtf8(program.readAllStandardOutput()).trimmed();
        const QRegularExpressionMatch report
            = QRegularExpression(QStringLiteral(R"(^done (\d+) of (\d+), threads (\d+) then (\d+)$)")).match(output);
        QVERIFY2(report.hasMatch(), qPrintable(output));
        QCOMPARE(report.captured(1), report.captured(2));
        QCOMPARE(report.captured(4).toInt(), report.captured(3).toInt());
    }

    // A task the kernel holds for good (here opening a FIFO no one writes to; a read from a hung network
    // mount is held alike) does not keep the process alive after it quit.
    void quittingEndsTheProcessWhileATaskIsHeld()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("held"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcess program;
        program.start(QStringLiteral(QUILLMAR_POOLS_AT_EXIT), { QStringLiteral("--held-by"), fifo });
        const bool ended = program.waitForFinished(60'000);
        const QString output = QString::fromUtf8(program.readAllStandardOutput()).trimmed();
        QVERIFY2(ended, qPrintable(output));
        QCOMPARE(output, QStringLiteral("quitting"));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWorkerPool)
#include "TestWorkerPool.moc"
