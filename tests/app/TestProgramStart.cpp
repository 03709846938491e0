#include <QTest>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString Program = QStringLiteral(QUILLMAR_APP);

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
            << "Timeout not set in configuration";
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
        for (const QString& name : { QStringLiteral("ASAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS") }) {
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
};

QTEST_GUILESS_MAIN(TestProgramStart)
#include "TestProgramStart.moc"
