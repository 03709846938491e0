#pragma once

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

#include "platform/Session/SleepLockEvents.h"

namespace quillmar::platform {

// Session events from D-Bus:
// - sleep and wake: logind's PrepareForSleep on the system bus;
// - lock screen: the screen savers' ActiveChanged (org.freedesktop.ScreenSaver, used by KDE and others,
//   and org.gnome.ScreenSaver) on the session bus from the owner of the screen saver's name, and
//   logind's Lock and Unlock of this session;
// - displays: GNOME's display power-save mode (org.gnome.Mutter.DisplayConfig PowerSaveMode).
// Several sources report the same lock, so lock and display events are announced only when the state
// they describe changes.
class DBusSleepLockEvents : public SleepLockEvents {
    Q_OBJECT

public:
    DBusSleepLockEvents(QDBusConnection systemBus, QDBusConnection sessionBus, QObject* parent = nullptr);

    bool isAvailable() const override { return m_available; }

    // Which sources were connected, for the factory's log line.
    QStringList connectedSources() const { return m_sources; }

private Q_SLOTS:
    void onPrepareForSleep(bool start);
    void onScreenSaverActiveChanged(bool active);
    void onSessionLock();
    void onSessionUnlock();
    void onDisplayPropertiesChanged(
        const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void connectSession(const QString& sessionPath);
    void setLockShown(bool shown);
    void setScreensAsleep(bool asleep);

    QDBusConnection m_systemBus;
    QDBusConnection m_sessionBus;
    QStringList m_sources;
    bool m_available = false;
    bool m_lockShown = false;
    bool m_screensAsleep = false;
};

} // namespace quillmar::platform
