#pragma once

#include <deque>
#include <mutex>

#include <QDateTime>
#include <QList>
#include <QString>

#include "base/QMLogger.h"

namespace quillmar {

// One stored log line. `sequence` orders entries whose timestamps collide.
struct LogEntry {
    quint64 sequence = 0;
    QDateTime date;
    LogLevel level = LogLevel::Default;
    QString subsystem;
    QString category;
    QString message;
};

// The log of the current process, as the log viewer reads it back. Bounded, because messages may
// quote outside text of any size: a message longer than `maximumMessageLength` is cut, and the
// oldest entries give way once it holds `capacity` entries or `maximumTotalLength` characters of
// messages. Safe to use from any thread.
class LogStore {
public:
    explicit LogStore(qsizetype capacity = 20000, qsizetype maximumMessageLength = 4096,
        qsizetype maximumTotalLength = 8 * 1024 * 1024);

    // The store QMLogger writes to.
    static LogStore& shared();

    void append(LogLevel level, const QString& subsystem, const QString& category, const QString& message);

    // Entries dated at or after `since`, oldest first.
    QList<LogEntry> entries(const QDateTime& since) const;

    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<LogEntry> m_entries;
    qsizetype m_capacity;
    qsizetype m_maximumMessageLength;
    qsizetype m_maximumTotalLength;
    qsizetype m_totalLength = 0;
    quint64 m_nextSequence = 1;
};

QString logLevelName(LogLevel level);

} // namespace quillmar
