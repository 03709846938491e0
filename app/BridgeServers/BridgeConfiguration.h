#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace quillmar {

// Our extensions' identities, which the product's maker assigns: the Chrome extensions' exact
// origins, the Firefox extension ids, the Safari team id and the Safari extension host program. Read
// from the same configuration file as "SERVER_BASE_URL", each key overridable by the environment with
// the "QUILLMAR_" prefix. Lists are comma-separated. Origins are advisory (any local program can send
// any Origin header); the program check is what protects the vault.
struct BridgeConfiguration {
    QSet<QString> chromeOrigins;
    QStringList firefoxExtensionIds;
    QString safariTeamId;
    QString safariHostPath;

    static constexpr QStringView ChromeOriginsKey = u"BRIDGE_CHROME_ORIGINS";
    static constexpr QStringView FirefoxExtensionIdsKey = u"BRIDGE_FIREFOX_EXTENSION_IDS";
    static constexpr QStringView SafariTeamIdKey = u"BRIDGE_SAFARI_TEAM_ID";
    static constexpr QStringView SafariHostPathKey = u"BRIDGE_SAFARI_HOST_PATH";

    static BridgeConfiguration read(const QString& filePath);
};

} // namespace quillmar
