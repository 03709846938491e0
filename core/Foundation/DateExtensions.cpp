#include "core/Foundation/DateExtensions.h"

#include <cmath>
#include <limits>

#include <QLocale>
#include <QRegularExpression>

#include "core/Foundation/TimeIntervals.h"

namespace quillmar {

namespace {

bool isOlderThan(const QDateTime& date, double seconds, const Clock& clock)
{
    return date.msecsTo(clock.now()) > qint64(seconds * 1000);
}

// The locale's long date pattern without the weekday ("dddd, MMMM d, yyyy" -> "MMMM d, yyyy").
QString dateFormatWithoutWeekday(const QLocale& locale)
{
    thread_local const QRegularExpression weekday(QStringLiteral("(?<![d'])d{3,4}(?!d)"));
    thread_local const QRegularExpression strayEdges(QStringLiteral("^[\\s,.]+|[\\s,]+$"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(weekday);
    format.remove(strayEdges);
    return format;
}

// The locale's time pattern with seconds but without the time zone ("h:mm:ss AP t" -> "h:mm:ss AP").
QString timeFormatWithSeconds(const QLocale& locale)
{
    thread_local const QRegularExpression timeZone(QStringLiteral("\\s*(?<![A-Za-z'])t+(?![A-Za-z])"));
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(timeZone);
    return format.trimmed();
}

QString formatted(const QDateTime& date, const QString& format)
{
    return QLocale().toString(date.toLocalTime(), format);
}

} // namespace

qint64 millisecondsSince1970(const QDateTime& date)
{
    return date.toMSecsSinceEpoch();
}

qint64 millisecondsSince1970(double secondsSince1970)
{
    const double milliseconds = std::round(secondsSince1970 * 1000);
    if (std::isnan(milliseconds)) {
        return 0;
    }
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (milliseconds >= limit) {
        return std::numeric_limits<qint64>::max();
    }
    if (milliseconds < -limit) {
        return std::numeric_limits<qint64>::min();
    }
    return qint64(milliseconds);
}

QDateTime dateFromMillisecondsSince1970(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

bool isDayOlder(const QDateTime& date, const Clock& clock)
{
    return isOlderThan(date, TimeInterval::oneDay, clock);
}

bool isTwoDayOlder(const QDateTime& date, const Clock& clock)
{
    return isOlderThan(date, 2 * TimeInterval::oneDay, clock);
}

bool isWeekOlder(const QDateTime& date, const Clock& clock)
{
    return isOlderThan(date, TimeInterval::oneWeek, clock);
}

bool isMonthOlder(const QDateTime& date, const Clock& clock)
{
    return isOlderThan(date, TimeInterval::oneMonth, clock);
}

QString formattedDate(const QDateTime& date)
{
    return formatted(date, QStringLiteral("MMM d, yyyy"));
}

QString monthYear(const QDateTime& date)
{
    return formatted(date, QStringLiteral("MMMM yyyy"));
}

QString shortString(const QDateTime& date)
{
    const QLocale locale = QLocale();
    QString mediumDate = dateFormatWithoutWeekday(locale);
    mediumDate.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return formatted(date, mediumDate) + QStringLiteral(", ")
        + formatted(date, locale.timeFormat(QLocale::ShortFormat));
}

QString longString(const QDateTime& date)
{
    const QLocale locale = QLocale();
    return formatted(date, dateFormatWithoutWeekday(locale)) + QStringLiteral(", ")
        + formatted(date, timeFormatWithSeconds(locale));
}

QString logString(const QDateTime& date)
{
    return formatted(date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString logFile(const QDateTime& date)
{
    return formatted(date, QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

} // namespace quillmar
