#include "app/BridgeServers/PortVerifier.h"

#include <algorithm>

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
    return validatedBrowserNames({ running }).constFirst();
}

QList<std::optional<QString>> PortVerifier::validatedBrowserNames(const QList<platform::ExecutableIdentity>& running)
{
    // The allow-list and its files as they are now, read once for all the programs of this burst.
    const QList<platform::ExecutableIdentity> trusted
        = m_trust && !running.isEmpty() ? m_trust->trustedExecutables() : QList<platform::ExecutableIdentity> {};
    QList<std::optional<QString>> names;
    names.reserve(running.size());
    for (const platform::ExecutableIdentity& program : running) {
        names.append(nameIfTrusted(program, trusted));
    }
    return names;
}

std::optional<QString> PortVerifier::nameIfTrusted(
    const platform::ExecutableIdentity& running, const QList<platform::ExecutableIdentity>& trusted)
{
    const auto match = std::find_if(trusted.cbegin(), trusted.cend(),
        [&](const platform::ExecutableIdentity& file) { return file.sameFile(running); });
    if (match == trusted.cend()) {
        QMLogger::websocket().error(u"%{public}s is not an allowed browser", { running.path });
        return std::nullopt;
    }
    QMLogger::websocket().info(u"%{public}s is validated", { match->path });
    return browserName(match->path);
}

} // namespace quillmar
