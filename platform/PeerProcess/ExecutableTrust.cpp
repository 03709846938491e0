#include "platform/PeerProcess/ExecutableTrust.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/QMLogger.h"

namespace quillmar::platform {

ExecutableTrust::ExecutableTrust(Options options)
    : m_options(std::move(options))
{
}

QStringList ExecutableTrust::debianBrowsers()
{
    return {
        QStringLiteral("/usr/lib/firefox-esr/firefox-esr"),
        QStringLiteral("/usr/lib/firefox/firefox"),
        QStringLiteral("/usr/lib/chromium/chromium"),
        QStringLiteral("/opt/google/chrome/chrome"),
        QStringLiteral("/opt/microsoft/msedge/msedge"),
        QStringLiteral("/opt/brave.com/brave/brave"),
        QStringLiteral("/snap/firefox/*/usr/lib/firefox/firefox"),
        QStringLiteral("/snap/chromium/*/usr/lib/chromium-browser/chrome"),
        QStringLiteral("/var/lib/flatpak/app/org.mozilla.firefox/x86_64/stable/*/files/lib/firefox/firefox"),
        QStringLiteral("/var/lib/flatpak/app/org.chromium.Chromium/x86_64/stable/*/files/chromium/chrome"),
        QStringLiteral("/var/lib/flatpak/app/com.google.Chrome/x86_64/stable/*/files/extra/chrome"),
    };
}

std::optional<ExecutableIdentity> ExecutableTrust::identify(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return ExecutableIdentity { path, static_cast<quint64>(info.st_dev), static_cast<quint64>(info.st_ino) };
}

QStringList ExecutableTrust::expand(const QString& pattern)
{
    QStringList found { QString() };
    const QStringList components = pattern.split(u'/', Qt::SkipEmptyParts);
    for (const QString& component : components) {
        QStringList next;
        for (const QString& prefix : found) {
            if (component == u"*") {
                const QStringList entries = QDir(prefix.isEmpty() ? QStringLiteral("/") : prefix)
                                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
                for (const QString& entry : entries) {
                    next.append(prefix + u'/' + entry);
                }
            } else {
                next.append(prefix + u'/' + component);
            }
        }
        found = next;
    }
    return found;
}

bool ExecutableTrust::isSafelyOwned(const QString& path) const
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) {
        return false;
    }
    QString current = canonical;
    bool isFile = true;
    while (true) {
        struct stat info { };
        if (::lstat(QFile::encodeName(current).constData(), &info) != 0
            || (info.st_uid != 0 && info.st_uid != m_options.ownerUid)) {
            return false;
        }
        const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        const bool stickyShared = !isFile && (info.st_mode & S_ISVTX) != 0;
        if (othersMayWrite && !stickyShared) {
            return false;
        }
        if (current == u"/") {
            return true;
        }
        isFile = false;
        const qsizetype slash = current.lastIndexOf(u'/');
        current = slash <= 0 ? QStringLiteral("/") : current.left(slash);
    }
}

QStringList ExecutableTrust::listedPaths() const
{
    QStringList paths = m_options.builtInPaths;
    QFile list(m_options.listFile);
    if (!list.exists()) {
        return paths;
    }
    if (!isSafelyOwned(m_options.listFile) || !list.open(QIODevice::ReadOnly)) {
        QMLogger::websocket().error(
            u"Ignoring %{public}s: it must be a file owned by root that no one else can write", { m_options.listFile });
        return paths;
    }
    const QList<QByteArray> lines = list.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QString entry = QString::fromUtf8(line).trimmed();
        if (entry.startsWith(u'/')) {
            paths.append(entry);
        }
    }
    return paths;
}

QList<ExecutableIdentity> ExecutableTrust::trustedExecutables() const
{
    QList<ExecutableIdentity> trusted;
    for (const QString& pattern : listedPaths()) {
        for (const QString& path : expand(pattern)) {
            const std::optional<ExecutableIdentity> identity = identify(path);
            if (!identity) {
                continue;
            }
            if (!isSafelyOwned(path)) {
                QMLogger::websocket().error(u"Skipping allowed browser %{public}s: it or a folder above it is not "
                                            u"owned by root or is writable by others",
                    { path });
                continue;
            }
            trusted.append(*identity);
        }
    }
    for (const QString& path : m_options.demoPaths) {
        if (const std::optional<ExecutableIdentity> identity = identify(path)) {
            trusted.append(*identity);
        }
    }
    return trusted;
}

std::optional<ExecutableIdentity> ExecutableTrust::match(const ExecutableIdentity& running) const
{
    for (const ExecutableIdentity& trusted : trustedExecutables()) {
        if (trusted.sameFile(running)) {
            return trusted;
        }
    }
    return std::nullopt;
}

} // namespace quillmar::platform
