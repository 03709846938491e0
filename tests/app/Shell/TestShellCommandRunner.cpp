#include <sys/wait.h>

#include <QDir>
#include <QTest>

#include "app/Shell/ShellCommandRunner.h"
#include "base/LogStore.h"
#include "platform/Process/memory/MemoryProcessRunner.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using namespace std::chrono_literals;

using End = platform::ProcessResult::End;
Q_DECLARE_METATYPE(platform::ProcessResult)

namespace {

// True while this process has a child that has ended but was not reaped, or one still running.
bool hasUnreapedChild()
{
    siginfo_t info {};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

} // namespace

class TestShellCommandRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void cases_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<std::optional<QString>>("output");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("missing program") << QStringLiteral("/nonexistent/tool") << QStringList {}
                                         << std::optional<QString>()
                                         << QStringLiteral(
                                                "Failed to execute command: /nonexistent/tool with option []: ");
        QTest::newRow("standard error is output")
            << QStringLiteral("/bin/sh") << QStringList { QStringLiteral("-c"), QStringLiteral("printf x >&2") }
            << std::optional<QString>(QStringLiteral("x")) << QString();
        QTest::newRow("1 MB drained before waiting")
            << QStringLiteral("/bin/sh")
            << QStringList { QStringLiteral("-c"), QStringLiteral("head -c 1000000 /dev/zero | tr '\\0' a") }
            << std::optional<QString>(QString(1000000, u'a')) << QString();
        QTest::newRow("non-zero exit") << QStringLiteral("/bin/sh")
                                       << QStringList { QStringLiteral("-c"), QStringLiteral("echo oops; exit 1") }
                                       << std::optional<QString>()
                                       << QStringLiteral("Failed to execute command <private>: 1, <private>");
        QTest::newRow("no output") << QStringLiteral("/bin/true") << QStringList {} << std::optional<QString>()
                                   << QStringLiteral("No output from command /bin/true");
        QTest::newRow("invalid UTF-8 replaced")
            << QStringLiteral("/bin/sh") << QStringList { QStringLiteral("-c"), QStringLiteral("printf 'a\\377b\\n'") }
            << std::optional<QString>(QStringLiteral("a\uFFFDb\n")) << QString();
        QTest::newRow("arguments are not expanded")
            << QStringLiteral("/bin/echo") << QStringList { QStringLiteral("$HOME; rm -rf /") }
            << std::optional<QString>(QStringLiteral("$HOME; rm -rf /\n")) << QString();
    }

    void cases()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, arguments);
        QFETCH(std::optional<QString>, output);
        QFETCH(QString, logLine);
        QCOMPARE(runCommand(command, arguments), output);
        const QStringList lines = test::logLines(u"Generic", LogLevel::Error);
        if (logLine.isEmpty()) {
            QVERIFY(lines.isEmpty());
        } else {
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().startsWith(logLine), qPrintable(lines.first()));
        }
        QVERIFY(!hasUnreapedChild());
    }

    void childPastTheTimeoutIsKilled()
    {
        QCOMPARE(runCommand(QStringLiteral("/bin/sleep"), { QStringLiteral("30") }, 200ms), std::nullopt);
        const QStringList lines = test::logLines(u"Generic", LogLevel::Error);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().startsWith(
            QStringLiteral("Failed to execute command: /bin/sleep with option [\"30\"]: killed")));
        QVERIFY(!hasUnreapedChild());
    }

    // What the function makes of each way a child can end, on canned results.
    void outcomes_data()
    {
        QTest::addColumn<platform::ProcessResult>("result");
        QTest::addColumn<std::optional<QString>>("output");
        QTest::addColumn<QString>("logLine");
        const QString pmsetFailed
            = QStringLiteral("Failed to execute command: /usr/bin/pmset with option [\"displaysleepnow\"]: ");
        QTest::newRow("failed to start") << platform::ProcessResult {
            End::failedToStart, 0, {}, QStringLiteral("No such file or directory")
        } << std::optional<QString>() << pmsetFailed + QStringLiteral("No such file or directory");
        QTest::newRow("timed out after printing") << platform::ProcessResult { End::timedOut, 0, "partial",
            {} } << std::optional<QString>() << pmsetFailed + QStringLiteral("killed after 10000 ms without exiting");
        QTest::newRow("nothing printed, exit 0") << platform::ProcessResult { End::exited, 0, {},
            {} } << std::optional<QString>() << QStringLiteral("No output from command /usr/bin/pmset");
        QTest::newRow("printed, exit 1") << platform::ProcessResult { End::exited, 1, "oops\n", {} }
                                         << std::optional<QString>()
                                         << QStringLiteral("Failed to execute command <private>: 1, <private>");
        QTest::newRow("printed, then a signal") << platform::ProcessResult { End::crashed, 0, "half",
            {} } << std::optional<QString>() << QStringLiteral("Failed to execute command <private>: -1, <private>");
        QTest::newRow("signal before printing") << platform::ProcessResult { End::crashed, 0, {},
            {} } << std::optional<QString>() << QStringLiteral("No output from command /usr/bin/pmset");
        QTest::newRow("output as printed, trailing line feed kept")
            << platform::ProcessResult { End::exited, 0, "Path = /usr/lib/x\n", {} }
            << std::optional<QString>(QStringLiteral("Path = /usr/lib/x\n")) << QString();
        QTest::newRow("invalid UTF-8 replaced") << platform::ProcessResult { End::exited, 0,
            "a\xff"
            "b",
            {} } << std::optional<QString>(QStringLiteral("a\uFFFDb"))
                                                << QString();
    }

    void outcomes()
    {
        QFETCH(platform::ProcessResult, result);
        QFETCH(std::optional<QString>, output);
        QFETCH(QString, logLine);
        platform::MemoryProcessRunner runner;
        const QString pmset = QStringLiteral("/usr/bin/pmset");
        const QStringList arguments { QStringLiteral("displaysleepnow") };
        runner.setResult(pmset, arguments, result);
        QCOMPARE(runCommand(runner, pmset, arguments), output);
        const QStringList lines = test::logLines(u"Generic", LogLevel::Error);
        QCOMPARE(lines, logLine.isEmpty() ? QStringList {} : QStringList { logLine });
        // One child, given the arguments as they are and the default time-out.
        const QList<platform::MemoryProcessRunner::Call> calls = runner.calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().program, pmset);
        QCOMPARE(calls.first().arguments, arguments);
        QCOMPARE(calls.first().timeout, std::chrono::milliseconds(10s));
    }
};

QTEST_GUILESS_MAIN(TestShellCommandRunner)
#include "TestShellCommandRunner.moc"
