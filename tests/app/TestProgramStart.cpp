#include <csignal>

#include <QTest>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "core/VaultSessions/SharedSuiteFlags.h"
#include "platform/Settings/SettingsSuites.h"
#include "platform/Settings/linux/FileSettingsStore.h"
#include "platform/Widgets/WidgetCenter.h"
#include "tests/support/PrivateDBusDaemon.h"

namespace {

const QString Program = QStringLiteral(QUILLMAR_APP);

// A configured program in a session of its own: a private bus, a fresh home, the keychain in memory.
class ActionSession {
public:
    std::optional<QString> start()
    {
        if (const std::optional<QString> problem = m_daemon.start()) {
            return problem;
        }
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_daemon.address());
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_environment.insert(QStringLiteral("QUILLMAR_SERVER_BASE_URL"), QStringLiteral("https://127.0.0.1:9"));
        m_environment.insert(QStringLiteral("QUILLMAR_SERVER_TIMEOUT"), QStringLiteral("5"));
        // Its log on its standard error, whatever the journal.
        m_environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        for (const QString& name :
            { QStringLiteral("ASAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS") }) {
            if (qEnvironmentVariableIsSet(name.toLatin1().constData())) {
                m_environment.insert(name, qEnvironmentVariable(name.toLatin1().constData()));
            }
        }
        return std::nullopt;
    }

    // Runs the program to its end: exit code and standard output.
    std::pair<int, QString> run(const QStringList& arguments) { return runFor(arguments, false); }
    // The same with standard error.
    std::pair<int, QString> runForErrors(const QStringList& arguments) { return runFor(arguments, true); }

    std::pair<int, QString> runFor(const QStringList& arguments, bool errors)
    {
        QProcess program;
        program.setProcessEnvironment(m_environment);
        program.start(Program, arguments);
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
            return { -1, QString() };
        }
        return { program.exitCode(),
            QString::fromLocal8Bit(errors ? program.readAllStandardError() : program.readAllStandardOutput()) };
    }

    void startInBackground(QProcess& program)
    {
        program.setProcessEnvironment(m_environment);
        program.start(Program, { QStringLiteral("--memory-keychain") });
    }

    bool applicationNameOwned()
    {
        QDBusConnection bus
            = QDBusConnection::connectToBus(m_daemon.address(), QStringLiteral("observer ") + m_daemon.address());
        return bus.interface()->isServiceRegistered(QStringLiteral("com.quillmar.Quillmar"));
    }

    bool allKeysOff() const
    {
        const quillmar::SharedSuiteFlags flags(std::make_shared<quillmar::platform::FileSettingsStore>(
                                                   quillmar::platform::SettingsSuites::AppGroup.toString(),
                                                   m_home.filePath(QStringLiteral("config/Quillmar"))),
            std::make_shared<quillmar::platform::NoWidgetCenter>());
        return flags.isAllKeyDisabled();
    }

private:
    QTemporaryDir m_home;
    quillmar::test::PrivateDBusDaemon m_daemon;
    QProcessEnvironment m_environment;
};

} // namespace

// The program itself, started as a user starts it before configuring a web service.
class TestProgramStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A missing or unusable setting stops the program with its message, where to set it and the
    // demo as the alternative: exit status 2, never an abort.
    void aConfigurationFaultStopsWithItsMessage_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("fault");
        QTest::newRow("nothing configured") << QStringList {} << "Timeout not set in configuration";
        QTest::newRow("time-out of no whole millisecond")
            << QStringList { "QUILLMAR_SERVER_BASE_URL=https://api.example.com", "QUILLMAR_SERVER_TIMEOUT=0.0001" }
            << "Timeout not set in configuration: \"0.0001\"";
        QTest::newRow("time-out that is no number") << QStringList { "QUILLMAR_SERVER_BASE_URL=https://api.example.com",
            "QUILLMAR_SERVER_TIMEOUT=abc" } << "Timeout not set in configuration: \"abc\"";
        QTest::newRow("no address") << QStringList { "QUILLMAR_SERVER_TIMEOUT=30" }
                                    << "Base url not set in configuration";
    }
    void aConfigurationFaultStopsWithItsMessage()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, fault);
        const QString configuration
            = QDir(QFileInfo(Program).canonicalPath()).filePath(QStringLiteral("quillmar.conf"));
        if (QFileInfo::exists(configuration)) {
            QSKIP("a quillmar.conf lies next to the built program");
        }
        QTemporaryDir home;
        QProcessEnvironment variables;
        variables.insert(QStringLiteral("HOME"), home.path());
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A sanitizer build keeps its options (leak suppressions) in the child.
        for (const QString& name :
            { QStringLiteral("ASAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS") }) {
            if (qEnvironmentVariableIsSet(name.toLatin1().constData())) {
                variables.insert(name, qEnvironmentVariable(name.toLatin1().constData()));
            }
        }
        for (const QString& pair : environment) {
            variables.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        }

        QProcess program;
        program.setProcessEnvironment(variables);
        program.start(Program, {});
        QVERIFY(program.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        QVERIFY2(errors.contains(fault), qPrintable(errors));
        for (const QString& hint : { configuration, QStringLiteral("QUILLMAR_SERVER_BASE_URL"),
                 QStringLiteral("QUILLMAR_SERVER_TIMEOUT"), QStringLiteral("scripts/run --demo") }) {
            QVERIFY2(errors.contains(hint), qPrintable(errors));
        }
    }

    // A measuring run that would edit the signed-in vault stops at once outside the demo, with exit
    // status 2 and its reason, before any account is touched.
    void aVaultEditingMeasureOutsideTheDemoStops()
    {
        ActionSession session;
        if (const std::optional<QString> problem = session.start()) {
            QSKIP(qPrintable(*problem));
        }
        const auto [code, errors] = session.runForErrors({ QStringLiteral("--quit-after-item-edited") });
        QCOMPARE(code, 2);
        QVERIFY2(
            errors.contains(u"--quit-after-item-edited changes the vault it runs on and is only accepted with --demo."),
            qPrintable(errors));
        QVERIFY(!session.applicationNameOwned());
    }

    // The desktop entry's "Turn Off Quillmar" with nothing running: the answer on the terminal, the flag
    // in the shared suite, no window; twice gives the same.
    void turnOffWithoutTheApplication()
    {
        ActionSession session;
        if (const std::optional<QString> problem = session.start()) {
            QSKIP(qPrintable(*problem));
        }
        for (int run = 0; run < 2; ++run) {
            const auto [code, output] = session.run({ QStringLiteral("--turn-off") });
            QCOMPARE(code, 0);
            QCOMPARE(output, QStringLiteral("Okay, Quillmar is off\n"));
            QVERIFY(session.allKeysOff());
        }
        QVERIFY(!session.applicationNameOwned());
    }

    // With the application running, a later start hands its action to it and ends: "on" clears the
    // flag, "off" answers and sets it, a plain start only brings the window forward.
    void actionsReachTheRunningApplication()
    {
        ActionSession session;
        if (const std::optional<QString> problem = session.start()) {
            QSKIP(qPrintable(*problem));
        }
        QCOMPARE(session.run({ QStringLiteral("--turn-off") }).first, 0);
        QProcess running;
        session.startInBackground(running);
        QTRY_VERIFY_WITH_TIMEOUT(session.applicationNameOwned() || running.state() == QProcess::NotRunning, 60000);
        QVERIFY2(running.state() == QProcess::Running, running.readAllStandardError().constData());

        QCOMPARE(session.run({ QStringLiteral("--turn-on") }), std::make_pair(0, QString()));
        QTRY_VERIFY(!session.allKeysOff());
        QCOMPARE(session.run({ QStringLiteral("--turn-off") }),
            std::make_pair(0, QStringLiteral("Okay, Quillmar is off\n")));
        QTRY_VERIFY(session.allKeysOff());
        QCOMPARE(session.run({}), std::make_pair(0, QString()));
        QCOMPARE(running.state(), QProcess::Running);

        running.terminate();
        if (!running.waitForFinished(10000)) {
            running.kill();
            running.waitForFinished();
        }
    }

    // What a session's logout sends (SIGTERM), a terminal's Ctrl+C (SIGINT) and its hang-up (SIGHUP)
    // end the running program as Quit does: through its orderly end, with status 0.
    void endingSignalsQuitAsQuitDoes_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void endingSignalsQuitAsQuitDoes()
    {
        QFETCH(int, signalNumber);
        ActionSession session;
        if (const std::optional<QString> problem = session.start()) {
            QSKIP(qPrintable(*problem));
        }
        QProcess running;
        session.startInBackground(running);
        QTRY_VERIFY_WITH_TIMEOUT(session.applicationNameOwned() || running.state() == QProcess::NotRunning, 60000);
        QVERIFY2(running.state() == QProcess::Running, running.readAllStandardError().constData());

        QString errors;
        const auto readErrors = [&running, &errors] {
            errors += QString::fromLocal8Bit(running.readAllStandardError());
            return errors;
        };
        const QString quitting = QStringLiteral("Quitting on signal %1").arg(signalNumber);
        // Taken once: a process that has ended has the id 0, and kill(0) would signal this test's group.
        const auto pid = pid_t(running.processId());
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, signalNumber), 0);
        // A logout follows SIGTERM with SIGHUP: once the orderly end has begun, it does not cut it short.
        if (signalNumber == SIGTERM) {
            QTRY_VERIFY_WITH_TIMEOUT(readErrors().contains(quitting) || running.state() == QProcess::NotRunning, 60000);
            if (running.state() == QProcess::Running) {
                ::kill(pid, SIGHUP);
            }
        }
        // It may have ended already while the events were handled above.
        if (running.state() != QProcess::NotRunning && !running.waitForFinished(60000)) {
            running.kill();
            QFAIL(qPrintable(u"the program did not end:\n"_qs + readErrors()));
        }
        readErrors();
        QCOMPARE(running.exitStatus(), QProcess::NormalExit);
        QCOMPARE(running.exitCode(), 0);
        QVERIFY2(errors.contains(quitting), qPrintable(errors));
        QCOMPARE(errors.count(u"Quitting on signal"_qs), 1);
        QVERIFY2(errors.contains(u"Application will terminate"), qPrintable(errors));
        QVERIFY(!session.applicationNameOwned());
    }
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "TestProgramStart.moc"
