#pragma once

#include <QStringList>

#include "base/LogStore.h"

namespace quillmar::test {

// The messages one logger category stored since the shared store was last cleared, oldest first.
inline QStringList logLines(QStringView category)
{
    QStringList lines;
    for (const LogEntry& entry : LogStore::shared().entries(QDateTime())) {
        if (entry.category == category) {
            lines.append(entry.message);
        }
    }
    return lines;
}

} // namespace quillmar::test
