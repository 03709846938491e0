#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "base/LogStore.h"
#include "platform/PeerProcess/ExecutableTrust.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using namespace quillmar::platform;

namespace {

void writeProgram(const QString& path, mode_t mode = 0755)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/true\n");
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void setMode(const QString& path, mode_t mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

std::optional<ExecutableIdentity> identityOf(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return ExecutableIdentity { path, static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino) };
}

} // namespace

class TestExecutableTrust : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_root;

    ExecutableTrust trust(quint32 owner = geteuid())
    {
        return ExecutableTrust({ { m_root + QStringLiteral("/opt/builtin/browser") },
            m_root + QStringLiteral("/etc/allowed-browsers"), owner, {} });
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_dir = QTemporaryDir();
        m_root = m_dir.path();
        writeProgram(m_root + QStringLiteral("/opt/builtin/browser"));
        writeProgram(m_root + QStringLiteral("/opt/listed/browser"));
        writeProgram(m_root + QStringLiteral("/snap/browser/1234/usr/lib/browser"));
        writeProgram(m_root + QStringLiteral("/opt/unlisted/browser"));
        QDir().mkpath(m_root + QStringLiteral("/etc"));
        QFile list(m_root + QStringLiteral("/etc/allowed-browsers"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write((m_root + QStringLiteral("/opt/listed/browser\n") + QStringLiteral("# a comment\n") + m_root
            + QStringLiteral("/snap/browser/*/usr/lib/browser\n"))
                       .toUtf8());
        list.close();
        setMode(list.fileName(), 0644);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("loosen"); // a path made writable by others first, "" for none
        QTest::addColumn<mode_t>("mode");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("built-in") << "/opt/builtin/browser"
                                  << "" << mode_t(0) << true << "";
        QTest::newRow("listed") << "/opt/listed/browser"
                                << "" << mode_t(0) << true << "";
        QTest::newRow("listed with * revision") << "/snap/browser/1234/usr/lib/browser"
                                                << "" << mode_t(0) << true << "";
        QTest::newRow("not listed") << "/opt/unlisted/browser"
                                    << "" << mode_t(0) << false << "";
        QTest::newRow("group-writable program skipped")
            << "/opt/listed/browser"
            << "/opt/listed/browser" << mode_t(0775) << false << "Skipping allowed browser";
        QTest::newRow("others-writable folder above skipped")
            << "/opt/listed/browser"
            << "/opt/listed" << mode_t(0777) << false << "Skipping allowed browser";
        QTest::newRow("sticky world-writable folder allowed") << "/opt/listed/browser"
                                                              << "/opt/listed" << mode_t(01777) << true << "";
        QTest::newRow("writable list file ignored") << "/opt/listed/browser"
                                                    << "/etc/allowed-browsers" << mode_t(0666) << false << "Ignoring ";
        QTest::newRow("built-ins stay with an ignored list")
            << "/opt/builtin/browser"
            << "/etc/allowed-browsers" << mode_t(0666) << true << "Ignoring ";
    }

    void matches()
    {
        QFETCH(QString, program);
        QFETCH(QString, loosen);
        QFETCH(mode_t, mode);
        QFETCH(bool, trusted);
        QFETCH(QString, logLine);
        if (!loosen.isEmpty()) {
            setMode(m_root + loosen, mode);
        }
        const std::optional<ExecutableIdentity> running = identityOf(m_root + program);
        QVERIFY(running);
        const std::optional<ExecutableIdentity> match = trust().match(*running);
        QCOMPARE(match.has_value(), trusted);
        if (trusted) {
            QCOMPARE(match->path, m_root + program);
        }
        if (!logLine.isEmpty()) {
            const QStringList lines = test::logLines(u"WebSocket", LogLevel::Error);
            QVERIFY2(
                std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(logLine); }),
                qPrintable(lines.join(u'\n')));
        }
    }

    void anotherOwnerIsNotTrusted()
    {
        if (geteuid() == 0) {
            QSKIP("Every file here is root's, which is always trusted");
        }
        const auto running = identityOf(m_root + QStringLiteral("/opt/builtin/browser"));
        QVERIFY(!trust(geteuid() + 1).match(*running));
    }

    void replacedProgramNoLongerMatches()
    {
        const QString path = m_root + QStringLiteral("/opt/listed/browser");
        const std::optional<ExecutableIdentity> old = identityOf(path);
        // A package update writes the new file beside the old one and renames it over it.
        writeProgram(path + QStringLiteral(".new"));
        QVERIFY(
            ::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData())
            == 0);
        QVERIFY(!trust().match(*old));
        QVERIFY(trust().match(*identityOf(path)));
    }
};

QTEST_GUILESS_MAIN(TestExecutableTrust)
#include "TestExecutableTrust.moc"
