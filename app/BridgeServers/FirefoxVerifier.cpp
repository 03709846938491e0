#include "app/BridgeServers/FirefoxVerifier.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "base/QMLogger.h"
#include "core/Foundation/Clock.h"

namespace quillmar {

FirefoxVerifier::FirefoxVerifier(QStringList extensionNames, QString homePath, Clock& clock)
    : m_extensionNames(std::move(extensionNames))
    , m_homePath(std::move(homePath))
    , m_clock(clock)
{
}

QStringList FirefoxVerifier::profileRoots(const QString& homePath)
{
    return {
        homePath + QStringLiteral("/.mozilla/firefox"),
        homePath + QStringLiteral("/snap/firefox/common/.mozilla/firefox"),
        homePath + QStringLiteral("/.var/app/org.mozilla.firefox/.mozilla/firefox"),
    };
}

bool FirefoxVerifier::contains(const LowercaseUUID& uuid)
{
    const QMutexLocker locker(&m_lock);
    const auto found = m_extensionUUIDs.constFind(uuid);
    if (found == m_extensionUUIDs.constEnd()) {
        return false;
    }
    QMLogger::websocket().info(u"Firefox ID match: %s %s", { *found, uuid.uuidString() });
    return true;
}

std::optional<QHash<QString, LowercaseUUID>> FirefoxVerifier::parseExtensionUUIDs(const QString& line)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^user_pref\("extensions.webextensions.uuids",\s+"(.*)"\);$)re"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    QString value = match.captured(1);
    value.remove(u'\\');
    const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8());
    std::optional<QHash<QString, LowercaseUUID>> result;
    if (document.isObject()) {
        result.emplace();
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const std::optional<LowercaseUUID> uuid
                = it.value().isString() ? LowercaseUUID::fromString(it.value().toString()) : std::nullopt;
            if (!uuid) {
                result.reset();
                break;
            }
            result->insert(it.key(), *uuid);
        }
    }
    if (!result) {
        QMLogger::websocket().info(u"extensions.webextensions.uuids is in wrong format: %s", { line });
    }
    return result;
}

bool FirefoxVerifier::reloadProfiles()
{
    const QMutexLocker locker(&m_lock);
    const QDateTime now = m_clock.now();
    // Any page can present made-up UUIDs; each would otherwise cost a read of every profile.
    if (m_lastReload.isValid() && m_lastReload.msecsTo(now) < MinimumReloadIntervalMs) {
        return false;
    }
    m_lastReload = now;

    bool foundRoot = false;
    QHash<LowercaseUUID, QString> uuids;
    for (const QString& root : profileRoots(m_homePath)) {
        const QDir rootDir(root);
        if (!rootDir.exists()) {
            continue;
        }
        foundRoot = true;
        const QStringList entries = rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& entry : entries) {
            QFile prefs(root + u'/' + entry + QStringLiteral("/prefs.js"));
            if (!prefs.open(QIODevice::ReadOnly | QIODevice::Text)) {
                continue;
            }
            const QStringList lines = QString::fromUtf8(prefs.readAll()).split(u'\n');
            for (const QString& line : lines) {
                const std::optional<QHash<QString, LowercaseUUID>> ids = parseExtensionUUIDs(line);
                if (!ids) {
                    continue;
                }
                QHash<LowercaseUUID, int> counts;
                for (const LowercaseUUID& uuid : *ids) {
                    ++counts[uuid];
                }
                QStringList duplicates;
                for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                    if (it.value() > 1) {
                        duplicates.append(QStringLiteral("%1: %2").arg(it.key().uuidString()).arg(it.value()));
                    }
                }
                if (!duplicates.isEmpty()) {
                    const QString duplicateCounts = u'[' + duplicates.join(u", ") + u']';
                    QMLogger::websocket().error(u"Found duplicate extension ID in firefox, %s", { duplicateCounts });
                    continue;
                }
                for (const QString& name : m_extensionNames) {
                    const auto found = ids->constFind(name);
                    if (found != ids->constEnd()) {
                        uuids.insert(*found, name);
                    }
                }
            }
        }
    }
    m_extensionUUIDs = uuids;
    if (!foundRoot) {
        QMLogger::websocket().error(u"Can't find firefox profile");
        return false;
    }
    return true;
}

} // namespace quillmar
