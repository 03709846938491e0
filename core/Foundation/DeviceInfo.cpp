#include "core/Foundation/DeviceInfo.h"

#include <QFile>
#include <QSysInfo>

namespace quillmar {

namespace {

QString readSystemText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.read(64 * 1024));
}

// Removes the shell quoting of an /etc/machine-info value ("My \"Mac\"" or 'My Mac').
QString unquoted(QStringView value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'')) {
        const QStringView inner = value.mid(1, value.size() - 2);
        if (value.front() == u'\'') {
            return inner.toString();
        }
        QString text;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] == u'\\' && i + 1 < inner.size()) {
                ++i;
            }
            text += inner[i];
        }
        return text;
    }
    return value.toString();
}

} // namespace

QString DeviceInfo::osName()
{
    return QStringLiteral("Linux");
}

QString DeviceInfo::osVersion()
{
    return QSysInfo::prettyProductName();
}

QString DeviceInfo::name()
{
    return nameFrom(readSystemText(QStringLiteral("/etc/machine-info")), QSysInfo::machineHostName());
}

QString DeviceInfo::name(const LoginResponse&)
{
    return name();
}

bool DeviceInfo::isLaptop()
{
    const QString dmi = QStringLiteral("/sys/class/dmi/id/");
    return isLaptopFrom(readSystemText(dmi + QStringLiteral("chassis_type")).trimmed(),
        readSystemText(dmi + QStringLiteral("product_name")).trimmed());
}

QString DeviceInfo::deviceIconName()
{
    return isLaptop() ? QStringLiteral("laptopcomputer") : QStringLiteral("desktopcomputer");
}

QString DeviceInfo::nameFrom(QStringView machineInfo, const QString& hostName)
{
    // The pretty host name is what the desktop's "device name" setting edits (systemd-hostnamed).
    for (QStringView line : machineInfo.split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u"PRETTY_HOSTNAME=")) {
            const QString pretty = unquoted(line.mid(16).trimmed()).trimmed();
            if (!pretty.isEmpty()) {
                return pretty;
            }
        }
    }
    return hostName;
}

bool DeviceInfo::isLaptopFrom(QStringView chassisType, QStringView model)
{
    // The DMI chassis type decides: SMBIOS portable (8), laptop (9), notebook (10), sub-notebook (14),
    // convertible (31) and detachable (32) are laptops. Only when the firmware gives no chassis type
    // does the model text decide, as it does on the machines whose model names say so ("MacBookPro").
    bool ok = false;
    const int chassis = chassisType.toInt(&ok);
    if (ok) {
        return chassis == 8 || chassis == 9 || chassis == 10 || chassis == 14 || chassis == 31 || chassis == 32;
    }
    return model.contains(u"macbook", Qt::CaseInsensitive);
}

} // namespace quillmar
