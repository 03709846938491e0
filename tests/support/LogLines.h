#pragma once

#include <optional>

#include <QStringList>

#include "base/LogStore.h"
#include "base/QMLogger.h"

namespace quillmar::test {

// The messages one logger category stored since the shared store was last cleared, oldest first;
// only those of `level` when one is given.
inline QStringList logLines(QStringView category, std::optional<LogLevel> level = std::nullopt)
{
    QStringList lines;
    for (const LogEntry& entry : LogStore::shared().entries(QDateTime())) {
        if (entry.category == category && (!level || entry.level == *level)) {
            lines.append(entry.message);
        }
    }
    return lines;
}

// How many requests to `path` (as "login" or "2fa/check") the network client has made since the store
// was last cleared. The client logs each as it makes it, before it reaches any service, so after the
// queue has drained a count that stayed put means no request was started.
inline qsizetype requestsMade(QStringView path)
{
    return logLines(QMLogger::network().category(), LogLevel::Info)
        .count(QStringLiteral("Making request to %1").arg(path));
}

} // namespace quillmar::test
