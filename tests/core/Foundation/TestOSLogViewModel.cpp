#include <QSignalSpy>
#include <QTest>
#include <QStandardPaths>

#include <QTemporaryDir>
#include <QThreadPool>

#include "base/QMLogger.h"
#include "core/Foundation/OSLogViewModel.h"

using namespace quillmar;

namespace {

const QString Other = QStringLiteral("org.example.other");

// Monday 29 December 2025 belongs to week 1 of 2026: a week-based year would name the file 2026.
const QDateTime NewYearsWeek(QDate(2025, 12, 29), QTime(10, 0, 0), Qt::UTC);

LogEntry entry(LogLevel level, const QString& category, const QString& message, int second = 0)
{
    return LogEntry { 0, QDateTime(QDate(2026, 3, 4), QTime(5, 6, second), Qt::UTC), level, QMLogger::Subsystem,
        category, message };
}

// The permission bits of the owner, group and others (Qt also reports the current user's).
QFile::Permissions ownerAndOthers(const QString& path)
{
    constexpr QFile::Permissions relevant = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return QFileInfo(path).permissions() & relevant;
}

} // namespace

class TestOSLogViewModel : public QObject {
    Q_OBJECT

private:
    OSLogViewModel::Options options(const LogStore& store, QDateTime now = NewYearsWeek)
    {
        OSLogViewModel::Options result;
        result.store = &store;
        result.now = [now] { return now; };
        result.exportDirectory = m_dir->filePath(QStringLiteral("logs"));
        result.refreshInterval = std::chrono::hours(1);
        return result;
    }

    // Lets every read finish and delivers what is pending, so stale deliveries would show.
    static void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void keepsOwnEntriesAndForeignErrors_data()
    {
        QTest::addColumn<bool>("ours");
        QTest::addColumn<LogLevel>("level");
        QTest::addColumn<bool>("shown");
        QTest::newRow("ours debug") << true << LogLevel::Debug << true;
        QTest::newRow("ours info") << true << LogLevel::Info << true;
        QTest::newRow("foreign info") << false << LogLevel::Info << false;
        QTest::newRow("foreign notice") << false << LogLevel::Default << false;
        QTest::newRow("foreign error") << false << LogLevel::Error << true;
        QTest::newRow("foreign fault") << false << LogLevel::Fault << true;
    }
    void keepsOwnEntriesAndForeignErrors()
    {
        QFETCH(bool, ours);
        QFETCH(LogLevel, level);
        QFETCH(bool, shown);
        LogStore store;
        store.append(level, ours ? QMLogger::Subsystem : Other, QStringLiteral("Generic"), QStringLiteral("x"));
        const auto entries = OSLogViewModel::getLogEntries(store, QDateTime::currentDateTimeUtc().addSecs(-60));
        QCOMPARE(entries.size(), shown ? 1 : 0);
    }

    void readsOnlyTheLastDay()
    {
        LogStore store;
        store.append(LogLevel::Info, QMLogger::Subsystem, QStringLiteral("Generic"), QStringLiteral("x"));
        OSLogViewModel model(options(store, QDateTime::currentDateTimeUtc().addDays(2)));
        QSignalSpy read(&model, &OSLogViewModel::logMessagesChanged);
        model.update();
        QVERIFY(read.wait());
        QVERIFY(model.logMessages().isEmpty());
    }

    void formatsTheExport()
    {
        const QList<LogEntry> entries {
            entry(LogLevel::Info, QStringLiteral("Vault"), QStringLiteral("opened"), 1),
            entry(LogLevel::Error, QStringLiteral("rr"), QStringLiteral("not exported"), 2),
            entry(LogLevel::Fault, QStringLiteral("Generic"), QStringLiteral("bad"), 3),
            entry(static_cast<LogLevel>(42), QStringLiteral("Generic"), QStringLiteral("odd"), 4),
            entry(LogLevel::Error, QStringLiteral("Networking"),
                QStringLiteral("bad answer\n2026-03-04 05:06:05 (fault)  [Vault] forged\\n"), 5),
        };
        QCOMPARE(OSLogViewModel::exportText(entries, QStringLiteral("1.2.3"), QStringLiteral("Debian 12")),
            QStringLiteral("Version: 1.2.3 - macOS Debian 12\n\n"
                           "2026-03-04 05:06:01 (info)   [Vault] opened\n"
                           "2026-03-04 05:06:03 (fault)  [Generic] bad\n"
                           "2026-03-04 05:06:04 (unknown) [Generic] odd\n"
                           "2026-03-04 05:06:05 (error)  [Networking] bad answer\\n2026-03-04 05:06:05 (fault)  "
                           "[Vault] forged\\\\n"));
        QCOMPARE(OSLogViewModel::exportText({}, QStringLiteral("1.2.3"), QStringLiteral("Debian 12")),
            QStringLiteral("Version: 1.2.3 - macOS Debian 12\n\n"));
    }

    void writesAPrivateExportFileOnEachRead()
    {
        LogStore store;
        store.append(LogLevel::Info, QMLogger::Subsystem, QStringLiteral("Vault"), QStringLiteral("first"));
        store.append(LogLevel::Error, QMLogger::Subsystem, QStringLiteral("rr"), QStringLiteral("shown only"));
        OSLogViewModel model(options(store));
        QSignalSpy read(&model, &OSLogViewModel::logMessagesChanged);
        QVERIFY(model.isLoading());
        QVERIFY(model.logFile().isEmpty());

        model.update();
        QVERIFY(read.wait());
        QVERIFY(!model.isLoading());
        QCOMPARE(model.logMessages().size(), 2);
        QCOMPARE(QFileInfo(model.logFile()).fileName(), QStringLiteral("Quillmar-Mac-Log-2025-12-29_10-00-00.txt"));
        QCOMPARE(ownerAndOthers(model.logFile()), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(ownerAndOthers(QFileInfo(model.logFile()).absolutePath()),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QFile file(model.logFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith(QStringLiteral("Version: ")));
        QVERIFY(text.endsWith(QStringLiteral("[Vault] first")));
        QVERIFY(!text.contains(QStringLiteral("shown only")));
        file.close();

        // A refresh rewrites the same file; a later view model writes its own.
        const QString firstFile = model.logFile();
        store.append(LogLevel::Info, QMLogger::Subsystem, QStringLiteral("Vault"), QStringLiteral("second"));
        model.update();
        QVERIFY(read.wait());
        QCOMPARE(model.logFile(), firstFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith("[Vault] second"));

        OSLogViewModel later(options(store, NewYearsWeek.addSecs(60)));
        QSignalSpy laterRead(&later, &OSLogViewModel::logMessagesChanged);
        later.update();
        QVERIFY(laterRead.wait());
        QCOMPARE(QFileInfo(later.logFile()).fileName(), QStringLiteral("Quillmar-Mac-Log-2025-12-29_10-01-00.txt"));
    }

    void leavesTheFileUnsetWhenTheExportFails_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder is a link") << QStringLiteral("link");
        QTest::newRow("folder is a file") << QStringLiteral("file");
    }
    void leavesTheFileUnsetWhenTheExportFails()
    {
        QFETCH(QString, kind);
        LogStore store;
        store.append(LogLevel::Info, QMLogger::Subsystem, QStringLiteral("Vault"), QStringLiteral("x"));
        auto settings = options(store);
        if (kind == u"link") {
            QVERIFY(QDir().mkdir(m_dir->filePath(QStringLiteral("elsewhere"))));
            QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("elsewhere")), settings.exportDirectory));
        } else {
            QFile blocker(settings.exportDirectory);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        OSLogViewModel model(settings);
        QSignalSpy loading(&model, &OSLogViewModel::isLoadingChanged);
        model.update();
        QVERIFY(loading.wait());
        QCOMPARE(model.logMessages().size(), 1);
        QVERIFY(model.logFile().isEmpty());
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("elsewhere"))).isEmpty());
    }

    void keepsOneRefreshCycle()
    {
        LogStore store;
        store.append(LogLevel::Info, QMLogger::Subsystem, QStringLiteral("Vault"), QStringLiteral("x"));
        auto settings = options(store);
        OSLogViewModel model(settings);
        QSignalSpy read(&model, &OSLogViewModel::logMessagesChanged);

        // Reads asked for in a row supersede each other: one delivery, one scheduled refresh.
        model.update();
        model.update();
        model.update();
        QVERIFY(read.wait());
        settle();
        QCOMPARE(read.count(), 1);
        QVERIFY(model.isRefreshScheduled());

        // Stopping drops the pending refresh and a read in flight.
        model.update();
        model.stopRefreshing();
        settle();
        QCOMPARE(read.count(), 1);
        QVERIFY(!model.isRefreshScheduled());
    }

    void refreshesAfterEachRead()
    {
        LogStore store;
        auto settings = options(store);
        settings.refreshInterval = std::chrono::milliseconds(10);
        OSLogViewModel model(settings);
        QSignalSpy read(&model, &OSLogViewModel::logMessagesChanged);
        model.update();
        QVERIFY(read.wait());
        QVERIFY(model.logMessages().isEmpty());

        store.append(LogLevel::Info, QMLogger::Subsystem, QStringLiteral("Vault"), QStringLiteral("late"));
        QTRY_COMPARE(model.logMessages().size(), 1);
        model.stopRefreshing();
    }
};

QTEST_GUILESS_MAIN(TestOSLogViewModel)
#include "TestOSLogViewModel.moc"
