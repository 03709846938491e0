#include "platform/Session/linux/DBusSleepLockEvents.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quillmar::platform {

namespace {

const QString Login1Service = QStringLiteral("org.freedesktop.login1");
const QString Login1Path = QStringLiteral("/org/freedesktop/login1");
const QString Login1Manager = QStringLiteral("org.freedesktop.login1.Manager");
const QString Login1Session = QStringLiteral("org.freedesktop.login1.Session");
const QString MutterDisplayConfig = QStringLiteral("org.gnome.Mutter.DisplayConfig");

} // namespace

DBusSleepLockEvents::DBusSleepLockEvents(QDBusConnection systemBus, QDBusConnection sessionBus, QObject* parent)
    : SleepLockEvents(parent)
    , m_systemBus(std::move(systemBus))
    , m_sessionBus(std::move(sessionBus))
{
    if (m_systemBus.isConnected()) {
        if (m_systemBus.connect(Login1Service, Login1Path, Login1Manager, QStringLiteral("PrepareForSleep"), this,
                SLOT(onPrepareForSleep(bool)))) {
            m_sources.append(QStringLiteral("logind sleep"));
        }
        // The session this process belongs to ("auto"), so that other users' sessions are ignored.
        QDBusMessage getSession
            = QDBusMessage::createMethodCall(Login1Service, Login1Path, Login1Manager, QStringLiteral("GetSession"));
        getSession << QStringLiteral("auto");
        auto* watcher = new QDBusPendingCallWatcher(m_systemBus.asyncCall(getSession), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
            const QDBusPendingReply<QDBusObjectPath> reply = *call;
            if (reply.isValid()) {
                connectSession(reply.value().path());
            }
            call->deleteLater();
        });
        m_available = true;
    }
    if (m_sessionBus.isConnected()) {
        const std::pair<QString, QString> screenSavers[] = {
            { QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver") },
            { QStringLiteral("/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver") },
            { QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver") },
        };
        // Any client on the session bus can send a signal named like the screen saver's; only the
        // current owner of the screen saver's well-known name (which the interface is named after)
        // may say whether the lock is shown.
        for (const auto& [path, interface] : screenSavers) {
            if (m_sessionBus.connect(interface, path, interface, QStringLiteral("ActiveChanged"), this,
                    SLOT(onScreenSaverActiveChanged(bool)))) {
                m_sources.append(interface + u' ' + path);
            }
        }
        if (m_sessionBus.connect(MutterDisplayConfig, QStringLiteral("/org/gnome/Mutter/DisplayConfig"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                SLOT(onDisplayPropertiesChanged(QString, QVariantMap, QStringList)))) {
            m_sources.append(QStringLiteral("display power-save mode"));
        }
        m_available = true;
    }
}

void DBusSleepLockEvents::connectSession(const QString& sessionPath)
{
    const bool locks = m_systemBus.connect(
        Login1Service, sessionPath, Login1Session, QStringLiteral("Lock"), this, SLOT(onSessionLock()));
    const bool unlocks = m_systemBus.connect(
        Login1Service, sessionPath, Login1Session, QStringLiteral("Unlock"), this, SLOT(onSessionUnlock()));
    if (locks && unlocks) {
        m_sources.append(QStringLiteral("logind session lock"));
    }
}

void DBusSleepLockEvents::onPrepareForSleep(bool start)
{
    Q_EMIT eventOccurred(start ? SessionEvent::willSleep : SessionEvent::didWake);
}

void DBusSleepLockEvents::onScreenSaverActiveChanged(bool active)
{
    setLockShown(active);
}

void DBusSleepLockEvents::onSessionLock()
{
    setLockShown(true);
}

void DBusSleepLockEvents::onSessionUnlock()
{
    setLockShown(false);
}

void DBusSleepLockEvents::onDisplayPropertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList&)
{
    const auto mode = changed.constFind(QStringLiteral("PowerSaveMode"));
    if (interface != MutterDisplayConfig || mode == changed.constEnd()) {
        return;
    }
    // 0 is on; standby, suspend and off all mean the displays are dark.
    setScreensAsleep(mode->toInt() != 0);
}

void DBusSleepLockEvents::setLockShown(bool shown)
{
    if (shown == m_lockShown) {
        return;
    }
    m_lockShown = shown;
    Q_EMIT eventOccurred(shown ? SessionEvent::lockScreenShown : SessionEvent::lockScreenHidden);
}

void DBusSleepLockEvents::setScreensAsleep(bool asleep)
{
    if (asleep == m_screensAsleep) {
        return;
    }
    m_screensAsleep = asleep;
    Q_EMIT eventOccurred(asleep ? SessionEvent::screensDidSleep : SessionEvent::screensDidWake);
}

} // namespace quillmar::platform
