#pragma once

#include <chrono>
#include <functional>

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "base/LogStore.h"

namespace quillmar {

// Reads this process's log of the last 24 hours for the log viewer and writes it to a text file the
// user can pass on. Reads happen off the main thread; results, the export file and the refresh
// timer live on the main thread. After each successful read the next one is scheduled on the one
// refresh timer, so asking for reads again never starts a second cycle.
class OSLogViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString logFile READ logFile NOTIFY logFileChanged)

public:
    struct Options {
        const LogStore* store = &LogStore::shared();
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        // Where the export file goes; empty means a private folder in the user's cache location.
        QString exportDirectory;
        std::chrono::milliseconds refreshInterval { 5000 };
    };

    explicit OSLogViewModel(QObject* parent = nullptr);
    explicit OSLogViewModel(Options options, QObject* parent = nullptr);
    ~OSLogViewModel() override;

    // The entries of the last read, oldest first.
    const QList<LogEntry>& logMessages() const { return m_logMessages; }
    // The export file's path, empty until a file has been written.
    QString logFile() const { return m_logFile; }
    // True until the first successful read.
    bool isLoading() const { return m_isLoading; }
    // Fixed at creation; names the export file for the view model's lifetime.
    QDateTime timestamp() const { return m_timestamp; }
    QString exportFileName() const;

    // Starts a read now; a read still running is superseded and its result dropped.
    void update();
    // Ends the refresh cycle: cancels the pending refresh and drops a read in flight.
    void stopRefreshing();
    bool isRefreshScheduled() const { return m_refreshTimer.isActive(); }

    // Entries at or after `since` that the viewer shows: everything of our own logging subsystem,
    // and errors and faults of anything else.
    static QList<LogEntry> getLogEntries(const LogStore& store, const QDateTime& since);
    // The export file's text: a version header, a blank line, then one line per entry.
    static QString exportText(const QList<LogEntry>& entries, const QString& version, const QString& systemVersion);

Q_SIGNALS:
    void logMessagesChanged();
    void logFileChanged();
    void isLoadingChanged();

private:
    void deliver(quint64 generation, const QList<LogEntry>& entries);
    bool writeExportFile();
    QString exportDirectory() const;

    Options m_options;
    QDateTime m_timestamp;
    QList<LogEntry> m_logMessages;
    QString m_logFile;
    bool m_isLoading = true;
    QTimer m_refreshTimer;
    quint64 m_generation = 0;
    QList<QFuture<void>> m_readsInFlight;
};

} // namespace quillmar
