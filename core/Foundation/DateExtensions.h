#pragma once

#include <QDateTime>
#include <QString>

#include "core/Foundation/Clock.h"

namespace quillmar {

// Milliseconds since 1970-01-01 00:00 UTC. The `double` form takes seconds and rounds to the nearest
// millisecond, halves away from zero; beyond the 64-bit range it saturates, and NaN gives 0.
qint64 millisecondsSince1970(const QDateTime& date);
qint64 millisecondsSince1970(double secondsSince1970);
QDateTime dateFromMillisecondsSince1970(qint64 milliseconds);

// Strictly more than one day, two days, one week or thirty days before the clock's now.
bool isDayOlder(const QDateTime& date, const Clock& clock = Clock::system());
bool isTwoDayOlder(const QDateTime& date, const Clock& clock = Clock::system());
bool isWeekOlder(const QDateTime& date, const Clock& clock = Clock::system());
bool isMonthOlder(const QDateTime& date, const Clock& clock = Clock::system());

// Texts in the user's locale and time zone. `logString` and `logFile` use the calendar year, so a
// file written on 31 December is not named after the next year.
QString formattedDate(const QDateTime& date); // "Jan 5, 2024"
QString monthYear(const QDateTime& date); // "January 2024"
QString shortString(const QDateTime& date); // medium date, short time
QString longString(const QDateTime& date); // long date, medium time
QString logString(const QDateTime& date); // "2024-01-05 15:04:05"
QString logFile(const QDateTime& date); // "2024-01-05_15-04-05"

} // namespace quillmar
