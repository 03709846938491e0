#include "core/Foundation/LogEntryStyle.h"

namespace quillmar {

QString logLevelTag(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return QStringLiteral("(debug)  ");
    case LogLevel::Info:
        return QStringLiteral("(info)   ");
    case LogLevel::Default:
        return QStringLiteral("(notice) ");
    case LogLevel::Error:
        return QStringLiteral("(error)  ");
    case LogLevel::Fault:
        return QStringLiteral("(fault)  ");
    }
    return QStringLiteral("(unknown) ");
}

QString logEntryDateText(const QDateTime& date)
{
    // Calendar year ("yyyy"): a week-based year would misdate lines around New Year.
    return date.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss");
}

std::optional<QColor> logEntryBackgroundColor(LogLevel level, ColorScheme scheme)
{
    static const QColor errorLight = QColor::fromRgbF(1.0f, 0.97f, 0.9f);
    static const QColor errorDark = QColor::fromRgbF(0.3f, 0.26f, 0.17f);
    static const QColor faultLight = QColor::fromRgbF(0.98f, 0.9f, 0.9f);
    static const QColor faultDark = QColor::fromRgbF(0.26f, 0.15f, 0.17f);

    const bool dark = scheme == ColorScheme::Dark;
    switch (level) {
    case LogLevel::Error:
        return dark ? errorDark : errorLight;
    case LogLevel::Fault:
        return dark ? faultDark : faultLight;
    default:
        return std::nullopt;
    }
}

} // namespace quillmar
