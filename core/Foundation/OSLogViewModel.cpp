#include "core/Foundation/OSLogViewModel.h"

#include <unistd.h>

#include <QDir>
#include <QFutureWatcher>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>
#include <QtConcurrent>

#include "base/FileReplacement.h"
#include "base/QMLogger.h"
#include "base/WorkerPool.h"
#include "core/Foundation/BuildInfo.h"
#include "core/Foundation/LogEntryStyle.h"
#include "core/Foundation/TimeIntervals.h"

namespace quillmar {

namespace {

// Entries of this category are shown but never exported.
constexpr QStringView UnexportedCategory = u"rr";

// The export folder holds the user's log, so it is the user's alone: created 0700, never a link
// and never someone else's.
bool preparePrivateDirectory(const QString& path, QString& error)
{
    QFileInfo info(path);
    if (info.isSymLink()) {
        error = QStringLiteral("the export folder is a symbolic link");
        return false;
    }
    if (!info.exists()) {
        const QFileInfo parent(QFileInfo(path).absolutePath());
        if (!QDir().mkpath(parent.absoluteFilePath())
            || !QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            error = QStringLiteral("the export folder cannot be created");
            return false;
        }
        info.refresh();
    }
    if (!info.isDir() || info.ownerId() != ::geteuid()) {
        error = QStringLiteral("the export folder is not a folder of this user");
        return false;
    }
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        error = QStringLiteral("the export folder's permissions cannot be set");
        return false;
    }
    return true;
}

} // namespace

OSLogViewModel::OSLogViewModel(QObject* parent)
    : OSLogViewModel(Options {}, parent)
{
}

OSLogViewModel::OSLogViewModel(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_timestamp(m_options.now())
{
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(m_options.refreshInterval);
    connect(&m_refreshTimer, &QTimer::timeout, this, &OSLogViewModel::update);
}

OSLogViewModel::~OSLogViewModel()
{
    // A read still running holds the store; let it finish before the store may go away.
    for (auto& read : m_readsInFlight) {
        read.waitForFinished();
    }
}

QString OSLogViewModel::exportFileName() const
{
    // Calendar year ("yyyy"), not the week-based one, which misnames files around New Year.
    return QStringLiteral("Quillmar-Mac-Log-") + m_timestamp.toLocalTime().toString(u"yyyy-MM-dd_HH-mm-ss")
        + QStringLiteral(".txt");
}

void OSLogViewModel::update()
{
    const quint64 generation = ++m_generation;
    m_refreshTimer.stop();
    m_readsInFlight.removeIf([](const QFuture<void>& read) { return read.isFinished(); });

    const LogStore* store = m_options.store;
    const QDateTime since = m_options.now().addSecs(-static_cast<qint64>(TimeInterval::oneDay));
    auto read = QtConcurrent::run(&workerPool(), [store, since] { return getLogEntries(*store, since); });
    m_readsInFlight.append(QFuture<void>(read));
    // Connected before the future is set, so a read that has already finished is still delivered.
    auto* watcher = new QFutureWatcher<QList<LogEntry>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        deliver(generation, watcher->result());
    });
    watcher->setFuture(read);
}

void OSLogViewModel::stopRefreshing()
{
    ++m_generation;
    m_refreshTimer.stop();
}

void OSLogViewModel::deliver(quint64 generation, const QList<LogEntry>& entries)
{
    if (generation != m_generation) {
        return; // superseded or stopped
    }
    m_logMessages = entries;
    Q_EMIT logMessagesChanged();

    if (writeExportFile()) {
        const QString path = QDir(exportDirectory()).absoluteFilePath(exportFileName());
        if (m_logFile != path) {
            m_logFile = path;
            Q_EMIT logFileChanged();
        }
    }
    if (m_isLoading) {
        m_isLoading = false;
        Q_EMIT isLoadingChanged();
    }
    m_refreshTimer.start();
}

QString OSLogViewModel::exportDirectory() const
{
    if (!m_options.exportDirectory.isEmpty()) {
        return m_options.exportDirectory;
    }
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/logs");
}

bool OSLogViewModel::writeExportFile()
{
    const QString directory = exportDirectory();
    QString error;
    if (preparePrivateDirectory(directory, error)) {
        const QByteArray text = exportText(m_logMessages, BuildInfo::version(), QSysInfo::prettyProductName()).toUtf8();
        const std::optional<QString> failure
            = FileReplacement::write(QDir(directory).absoluteFilePath(exportFileName()), text, FileReaders::owner);
        if (!failure) {
            return true;
        }
        error = *failure;
    }
    QMLogger::generic().error(u"Failed to write the log export: %{public}s", { error });
    return false;
}

QList<LogEntry> OSLogViewModel::getLogEntries(const LogStore& store, const QDateTime& since)
{
    QList<LogEntry> entries = store.entries(since);
    entries.removeIf([](const LogEntry& entry) {
        const bool severe = entry.level == LogLevel::Error || entry.level == LogLevel::Fault;
        return entry.subsystem != QMLogger::Subsystem && !severe;
    });
    return entries;
}

QString OSLogViewModel::exportText(const QList<LogEntry>& entries, const QString& version, const QString& systemVersion)
{
    QStringList lines;
    lines.reserve(entries.size());
    for (const auto& entry : entries) {
        if (entry.category == UnexportedCategory) {
            continue;
        }
        // A message may quote outside text; its line breaks are escaped so that it cannot forge lines.
        QString message = entry.message;
        message.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'\r', QStringLiteral("\\r"))
            .replace(u'\n', QStringLiteral("\\n"));
        lines.append(logEntryDateText(entry.date) + u' ' + logLevelTag(entry.level) + u'[' + entry.category
            + QStringLiteral("] ") + message);
    }
    return QStringLiteral("Version: ") + version + QStringLiteral(" - macOS ") + systemVersion + QStringLiteral("\n\n")
        + lines.join(u'\n');
}

} // namespace quillmar
