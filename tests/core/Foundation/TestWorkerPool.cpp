#include <QProcess>
#include <QRegularExpression>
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
};

QTEST_GUILESS_MAIN(TestWorkerPool)
#include "TestWorkerPool.moc"
