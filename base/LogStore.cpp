#include "base/LogStore.h"

#include <algorithm>

namespace quillmar {

LogStore::LogStore(qsizetype capacity, qsizetype maximumMessageLength, qsizetype maximumTotalLength)
    : m_capacity(std::max<qsizetype>(capacity, 1))
    , m_maximumMessageLength(std::max<qsizetype>(maximumMessageLength, 1))
    , m_maximumTotalLength(std::max(maximumTotalLength, m_maximumMessageLength + 64))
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
    QString kept = message;
    if (kept.size() > m_maximumMessageLength) {
        kept = kept.left(m_maximumMessageLength)
            + QStringLiteral("… (%1 characters cut)").arg(kept.size() - m_maximumMessageLength);
    }
    std::lock_guard lock(m_mutex);
    while (!m_entries.empty()
        && (static_cast<qsizetype>(m_entries.size()) >= m_capacity
            || m_totalLength + kept.size() > m_maximumTotalLength)) {
        m_totalLength -= m_entries.front().message.size();
        m_entries.pop_front();
    }
    m_totalLength += kept.size();
    m_entries.push_back(LogEntry { m_nextSequence++, now, level, subsystem, category, std::move(kept) });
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
    m_totalLength = 0;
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
