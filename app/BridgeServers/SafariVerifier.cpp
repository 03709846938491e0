#include "app/BridgeServers/SafariVerifier.h"

#include <sys/stat.h>

#include <QFile>

#include "app/BridgeServers/PortVerifier.h"
#include "base/QMLogger.h"

namespace quillmar {

SafariVerifier::SafariVerifier(const QString& teamId, QString extensionHostPath)
    : m_extensionIds { QStringLiteral("safari-extension://com.quillmar.quillmarforsafari-") + teamId.toLower(),
        QStringLiteral("ws://localhost:35734") }
    , m_extensionHostPath(std::move(extensionHostPath))
{
}

bool SafariVerifier::isValid(const QString& origin)
{
    return m_extensionIds.contains(origin);
}

std::optional<QString> SafariVerifier::validatedBrowserName(const platform::ExecutableIdentity& running)
{
    QMLogger::websocket().info(u"Validating Safari extension");
    struct stat info { };
    if (m_extensionHostPath.isEmpty() || ::stat(QFile::encodeName(m_extensionHostPath).constData(), &info) != 0
        || static_cast<quint64>(info.st_dev) != running.device || static_cast<quint64>(info.st_ino) != running.inode) {
        return std::nullopt;
    }
    QMLogger::websocket().info(u"%{public}s is validated", { m_extensionHostPath });
    return PortVerifier::browserName(m_extensionHostPath);
}

} // namespace quillmar
