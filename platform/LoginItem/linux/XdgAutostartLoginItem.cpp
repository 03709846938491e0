#include "platform/LoginItem/linux/XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "base/FileReplacement.h"
#include "base/QMLogger.h"

namespace quillmar::platform {

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartFolder, QString executable)
    : m_folder(std::move(autostartFolder))
    , m_executable(std::move(executable))
{
}

QString XdgAutostartLoginItem::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString XdgAutostartLoginItem::entryPath() const
{
    return m_folder + QLatin1Char('/') + EntryName.toString();
}

QByteArray XdgAutostartLoginItem::entryText(const QString& executable)
{
    // Inside a quoted Exec argument, the desktop-entry format reserves ", `, $ and \; and a literal
    // percent sign is written twice, so an unusual install path still names one program.
    QString quoted;
    for (const QChar c : executable) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
        if (c == u'%') {
            quoted += c;
        }
    }
    // The escapes above are themselves escaped once more, as the format's string rule asks.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Quillmar\nExec=\"") + quoted
        + QStringLiteral("\"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

LoginItemStatus XdgAutostartLoginItem::status() const
{
    if (!QFile::exists(entryPath())) {
        return LoginItemStatus::notRegistered;
    }
    QSettings entry(entryPath(), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    const bool hidden = entry.value(QStringLiteral("Hidden")).toString() == QLatin1String("true");
    const bool disabled = entry.value(QStringLiteral("X-GNOME-Autostart-enabled")).toString() == QLatin1String("false");
    return hidden || disabled ? LoginItemStatus::notRegistered : LoginItemStatus::enabled;
}

void XdgAutostartLoginItem::registerItem()
{
    if (!QDir().mkpath(m_folder)) {
        throw LoginItemError(QStringLiteral("Cannot create the autostart folder %1").arg(m_folder));
    }
    // The session reads the entry, so it is readable by everyone, as the desktop's own entries are.
    if (const std::optional<QString> failure
        = FileReplacement::write(entryPath(), entryText(m_executable), FileReaders::everyone)) {
        throw LoginItemError(QStringLiteral("Cannot write %1: %2").arg(entryPath(), *failure));
    }
}

void XdgAutostartLoginItem::unregisterItem()
{
    QFile file(entryPath());
    if (file.exists() && !file.remove()) {
        throw LoginItemError(QStringLiteral("Cannot remove %1: %2").arg(entryPath(), file.errorString()));
    }
}

void XdgAutostartLoginItem::openSystemSettings()
{
    QMLogger::generic().info(u"Login items: no settings panel to open; the autostart entry needs no approval");
}

} // namespace quillmar::platform
