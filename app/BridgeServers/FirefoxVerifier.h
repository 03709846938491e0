#pragma once

#include <optional>

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include "core/Foundation/LowercaseUUID.h"

namespace quillmar {

class Clock;

// Learns from the user's Firefox profiles which internal UUIDs Firefox gave our extensions, so a
// "moz-extension://<uuid>" origin can be matched. Profiles are read from the native, snap and
// flatpak Firefox folders under the home folder.
class FirefoxVerifier {
public:
    FirefoxVerifier(QStringList extensionNames, QString homePath, Clock& clock);

    bool contains(const LowercaseUUID& uuid);

    // Re-reads every profile; false when no Firefox folder can be listed (what was known is forgotten:
    // the profiles that named those UUIDs are gone) or when the last re-read was less than
    // `MinimumReloadIntervalMs` ago (nothing was read, so what was known stays).
    bool reloadProfiles();

    // The extension ids of one prefs.js line, by their UUIDs' owners; none for any other line.
    static std::optional<QHash<QString, LowercaseUUID>> parseExtensionUUIDs(const QString& line);

    // The Firefox profile folders' parents under `homePath`.
    static QStringList profileRoots(const QString& homePath);

    static constexpr int MinimumReloadIntervalMs = 5000;

private:
    QStringList m_extensionNames;
    QString m_homePath;
    Clock& m_clock;
    QMutex m_lock;
    QHash<LowercaseUUID, QString> m_extensionUUIDs;
    QDateTime m_lastReload;
};

} // namespace quillmar
