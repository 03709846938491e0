#pragma once

#include <optional>

#include <QStringList>

#include "base/LogStore.h"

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

} // namespace quillmar::test
