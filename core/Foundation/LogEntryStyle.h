#pragma once

#include <optional>

#include <QColor>
#include <QDateTime>
#include <QString>

#include "base/QMLogger.h"

namespace quillmar {

enum class ColorScheme { Light, Dark };

// The level tag of an exported log line, padded so that the category columns line up:
// "(debug)  ", "(info)   ", "(notice) ", "(error)  ", "(fault)  "; any other value "(unknown) ".
QString logLevelTag(LogLevel level);

// An entry's date as the viewer and the export file show it, in local time.
QString logEntryDateText(const QDateTime& date);

// The row colour of an entry in the log viewer: errors and faults stand out, other levels have none.
std::optional<QColor> logEntryBackgroundColor(LogLevel level, ColorScheme scheme);

} // namespace quillmar
