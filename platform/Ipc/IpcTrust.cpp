#include "platform/Ipc/IpcTrust.h"

#include <sys/stat.h>

#include <QFile>

namespace quillmar::platform {

IpcTrust::IpcTrust(quint32 uid, QStringList trustedPaths)
    : m_uid(uid)
    , m_trustedPaths(std::move(trustedPaths))
{
}

std::optional<QString> IpcTrust::rejection(const std::optional<IpcPeerIdentity>& identity) const
{
    if (!identity || !identity->pid) {
        return QStringLiteral("Rejecting remote process %1").arg(identity && identity->pid ? *identity->pid : -1);
    }
    const QString unknown = QStringLiteral("Unknown Id");
    if (!identity->executable) {
        return QStringLiteral("Rejecting remote process %1").arg(unknown);
    }
    const QString refused = QStringLiteral("Rejecting remote process %1").arg(identity->executable->path);
    if (identity->uid != m_uid || identity->executableReplaced) {
        return refused;
    }
    // Each trusted file is looked up now: an upgraded program is its new file.
    for (const QString& path : m_trustedPaths) {
        struct stat trusted { };
        if (::stat(QFile::encodeName(path).constData(), &trusted) != 0) {
            continue;
        }
        if (identity->executable->sameFile(
                { path, static_cast<quint64>(trusted.st_dev), static_cast<quint64>(trusted.st_ino) })) {
            return std::nullopt;
        }
    }
    return refused;
}

} // namespace quillmar::platform
