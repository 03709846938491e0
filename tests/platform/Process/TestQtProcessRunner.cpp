#include <sys/wait.h>

#include <QTest>

#include "platform/Process/linux/QtProcessRunner.h"

using namespace quillmar;
using namespace std::chrono_literals;

using End = platform::ProcessResult::End;
Q_DECLARE_METATYPE(End)

class TestQtProcessRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // How each end of a real child is reported; no child is left behind on any of them.
    void ends_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<End>("end");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        const QString sh = QStringLiteral("/bin/sh");
        const QString c = QStringLiteral("-c");
        QTest::newRow("exit status kept")
            << sh << QStringList { c, QStringLiteral("printf out; printf err >&2; exit 3") } << End::exited << 3
            << QByteArray("outerr");
        QTest::newRow("killed by a signal")
            << sh << QStringList { c, QStringLiteral("printf x; kill -9 $$") } << End::crashed << 0 << QByteArray("x");
        QTest::newRow("past the time-out, output so far kept")
            << sh << QStringList { c, QStringLiteral("printf early; exec sleep 30") } << End::timedOut << 0
            << QByteArray("early");
        QTest::newRow("missing program") << QStringLiteral("/nonexistent/tool") << QStringList {} << End::failedToStart
                                         << 0 << QByteArray();
    }

    void ends()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(End, end);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        const platform::ProcessResult result = platform::QtProcessRunner().run(program, arguments, 500ms);
        QCOMPARE(result.end, end);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.output, output);
        QCOMPARE(result.error.isEmpty(), end != End::failedToStart);
        siginfo_t info {};
        QVERIFY(::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0);
    }
};

QTEST_GUILESS_MAIN(TestQtProcessRunner)
#include "TestQtProcessRunner.moc"
