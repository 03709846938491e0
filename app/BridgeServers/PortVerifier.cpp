#include "app/BridgeServers/PortVerifier.h"

#include <QFileInfo>

#include "base/QMLogger.h"
#include "platform/PeerProcess/ExecutableTrust.h"

namespace quillmar {

PortVerifier::PortVerifier(QSet<QString> extensionIds, std::unique_ptr<FirefoxVerifier> firefoxVerifier,
    std::shared_ptr<const platform::ExecutableTrust> trust)
    : m_extensionIds(std::move(extensionIds))
    , m_firefoxVerifier(std::move(firefoxVerifier))
    , m_trust(std::move(trust))
{
}

bool PortVerifier::isValid(const QString& origin)
{
    const QString firefoxScheme = QStringLiteral("moz-extension://");
    if (origin.startsWith(firefoxScheme)) {
        const std::optional<LowercaseUUID> uuid
            = LowercaseUUID::fromString(QStringView(origin).mid(firefoxScheme.size()));
        if (!uuid || !m_firefoxVerifier) {
            return false;
        }
        if (m_firefoxVerifier->contains(*uuid)) {
            return true;
        }
        return m_firefoxVerifier->reloadProfiles() && m_firefoxVerifier->contains(*uuid);
    }
    if (origin.startsWith(QStringLiteral("safari-web-extension://"))) {
        return true;
    }
    return m_extensionIds.contains(origin);
}

QString PortVerifier::browserName(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

std::optional<QString> PortVerifier::validatedBrowserName(const platform::ExecutableIdentity& running)
{
    const std::optional<platform::ExecutableIdentity> trusted = m_trust ? m_trust->match(running) : std::nullopt;
    if (!trusted) {
        QMLogger::websocket().error(u"%{public}s is not an allowed browser", { running.path });
        return std::nullopt;
    }
    QMLogger::websocket().info(u"%{public}s is validated", { trusted->path });
    return browserName(trusted->path);
}

} // namespace quillmar
