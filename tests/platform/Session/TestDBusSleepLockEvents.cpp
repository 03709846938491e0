#include <QTest>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStandardPaths>

#include "platform/Session/linux/DBusSleepLockEvents.h"
#include "tests/support/PrivateDBusDaemon.h"

using namespace quillmar::platform;

namespace {

const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");

// Answers the backend's question for its session as logind would.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public Q_SLOTS:
    QDBusObjectPath GetSession(const QString& id)
    {
        requested = id;
        return QDBusObjectPath(SessionPath);
    }

public:
    QString requested;
};

QDBusMessage signalMessage(const QString& path, const QString& interface, const QString& name, QVariantList arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    return message;
}

} // namespace

// Runs the backend against a private bus on which the test plays logind, the screen saver and the
// display configuration.
class TestDBusSleepLockEvents : public QObject {
    Q_OBJECT

    quillmar::test::PrivateDBusDaemon m_daemon;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            QSKIP("dbus-daemon is not installed");
        }
        const std::optional<QString> failure = m_daemon.start();
        QVERIFY2(!failure, failure ? qPrintable(*failure) : "");
    }

    void cleanupTestCase() { m_daemon.stop(); }

    void reportsEventsOfTheSessionOnce()
    {
        QDBusConnection peer = QDBusConnection::connectToBus(m_daemon.address(), QStringLiteral("peer"));
        QDBusConnection intruder = QDBusConnection::connectToBus(m_daemon.address(), QStringLiteral("intruder"));
        QDBusConnection bus = QDBusConnection::connectToBus(m_daemon.address(), QStringLiteral("backend"));
        QVERIFY(peer.isConnected() && intruder.isConnected() && bus.isConnected());
        FakeLogind logind;
        QVERIFY(peer.registerService(QStringLiteral("org.freedesktop.login1")));
        QVERIFY(peer.registerService(QStringLiteral("org.gnome.Mutter.DisplayConfig")));
        QVERIFY(peer.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(peer.registerService(QStringLiteral("org.gnome.ScreenSaver")));
        QVERIFY(
            peer.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind, QDBusConnection::ExportAllSlots));

        DBusSleepLockEvents events(bus, bus);
        QVERIFY(events.isAvailable());
        QList<SessionEvent> seen;
        connect(&events, &SleepLockEvents::eventOccurred, this, [&seen](SessionEvent event) { seen.append(event); });
        QTRY_VERIFY(events.connectedSources().contains(QStringLiteral("logind session lock")));
        QCOMPARE(logind.requested, QStringLiteral("auto"));

        const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
        const QString login1 = QStringLiteral("/org/freedesktop/login1");
        const QString session = QStringLiteral("org.freedesktop.login1.Session");
        const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
        const QString display = QStringLiteral("/org/gnome/Mutter/DisplayConfig");
        const std::pair<QString, QString> screenSavers[] = {
            { QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver") },
            { QStringLiteral("/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver") },
            { QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver") },
        };
        const auto powerSave = [](int mode) {
            return QVariantList { QStringLiteral("org.gnome.Mutter.DisplayConfig"),
                QVariantMap { { QStringLiteral("PowerSaveMode"), mode } }, QStringList() };
        };

        // Only logind may announce sleep and only the screen savers their state; only this session's
        // lock counts.
        intruder.send(signalMessage(login1, manager, QStringLiteral("PrepareForSleep"), { true }));
        for (const auto& [path, interface] : screenSavers) {
            intruder.send(signalMessage(path, interface, QStringLiteral("ActiveChanged"), { true }));
        }
        // A round trip puts the intruder's signals on the bus ahead of everything the peer sends.
        intruder.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
        peer.send(signalMessage(login1, manager, QStringLiteral("PrepareForSleep"), { true }));
        peer.send(signalMessage(login1, manager, QStringLiteral("PrepareForSleep"), { false }));
        peer.send(
            signalMessage(QStringLiteral("/org/freedesktop/login1/session/c7"), session, QStringLiteral("Lock"), {}));
        peer.send(signalMessage(QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), { true }));
        peer.send(signalMessage(SessionPath, session, QStringLiteral("Lock"), {})); // same lock, reported twice
        peer.send(signalMessage(display, properties, QStringLiteral("PropertiesChanged"), powerSave(3)));
        peer.send(signalMessage(display, properties, QStringLiteral("PropertiesChanged"), powerSave(1)));
        peer.send(signalMessage(display, properties, QStringLiteral("PropertiesChanged"), powerSave(0)));
        peer.send(signalMessage(QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"),
            QStringLiteral("ActiveChanged"), { false }));
        peer.send(signalMessage(SessionPath, session, QStringLiteral("Unlock"), {}));
        peer.send(signalMessage(SessionPath, session, QStringLiteral("Lock"), {}));

        const QList<SessionEvent> expected { SessionEvent::willSleep, SessionEvent::didWake,
            SessionEvent::lockScreenShown, SessionEvent::screensDidSleep, SessionEvent::screensDidWake,
            SessionEvent::lockScreenHidden, SessionEvent::lockScreenShown };
        QTRY_COMPARE(seen.size(), expected.size());
        QCOMPARE(seen, expected);

        QDBusConnection::disconnectFromBus(QStringLiteral("peer"));
        QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
        QDBusConnection::disconnectFromBus(QStringLiteral("backend"));
    }
};

QTEST_GUILESS_MAIN(TestDBusSleepLockEvents)
#include "TestDBusSleepLockEvents.moc"
