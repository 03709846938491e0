#include "base/LogStore.h"

#include <algorithm>

namespace quillmar {

LogStore::LogStore(qsizetype capacity)
    : m_capacity(std::max<qsizetype>(capacity, 1))
{
}

LogStore& LogStore::shared()
{
    static LogStore store;
    return store;
}

void LogStore::append(LogLevel level, const QString& subsystem, const QString& category, const QString& message)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::lock_guard lock(m_mutex);
    if (static_cast<qsizetype>(m_entries.size()) >= m_capacity) {
        m_entries.pop_front();
    }
    m_entries.push_back(LogEntry { m_nextSequence++, now, level, subsystem, category, message });
}

QList<LogEntry> LogStore::entries(const QDateTime& since) const
{
    std::lock_guard lock(m_mutex);
    const auto first = std::lower_bound(m_entries.cbegin(), m_entries.cend(), since,
        [](const LogEntry& entry, const QDateTime& date) { return entry.date < date; });
    return QList<LogEntry>(first, m_entries.cend());
}

void LogStore::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return QStringLiteral("Debug");
    case LogLevel::Info:
        return QStringLiteral("Info");
    case LogLevel::Default:
        return QStringLiteral("Default");
    case LogLevel::Error:
        return QStringLiteral("Error");
    case LogLevel::Fault:
        return QStringLiteral("Fault");
    }
    return QStringLiteral("Default");
}

} // namespace quillmar
