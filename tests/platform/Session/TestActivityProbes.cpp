#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/Session/linux/DBusSessionLock.h"
#include "platform/Session/linux/MprisNowPlaying.h"
#include "platform/Session/linux/SessionIOService.h"
#include "platform/Session/linux/SysfsVideoDeviceSource.h"
#include "platform/Session/linux/X11IdleTime.h"
#include "platform/Session/memory/ScriptedUSBMonitor.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/PrivateDBusDaemon.h"

using namespace quillmar;
using namespace quillmar::platform;

namespace {

// An object that answers every call made to its path with `answer`, or never when `answer` is unset;
// enough to play a media player's properties, the idle monitor or a logind session. A call that
// `refuse` gives a text for gets an access-denied error with it.
class ScriptedObject : public QDBusVirtualObject {
public:
    std::function<std::optional<QVariantList>(const QDBusMessage&)> answer;
    std::function<std::optional<QString>(const QDBusMessage&)> refuse
        = [](const QDBusMessage&) { return std::optional<QString>(); };
    QStringList calls;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls.append(message.member());
        if (const std::optional<QString> denial = refuse(message)) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), *denial));
        } else if (const std::optional<QVariantList> arguments = answer(message)) {
            connection.send(message.createReply(*arguments));
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

// A peer of its own on the private bus, owning `service` and serving `object` at `path`.
struct Peer {
    QString name;
    QString path;
    QDBusConnection connection;
    ScriptedObject object;

    Peer(const QString& address, const QString& peerName, const QString& service, const QString& objectPath)
        : name(peerName)
        , path(objectPath)
        , connection(QDBusConnection::connectToBus(address, peerName))
    {
        connection.registerService(service);
        connection.registerVirtualObject(path, &object, QDBusConnection::SubPath);
    }
    ~Peer()
    {
        connection.unregisterObject(path);
        QDBusConnection::disconnectFromBus(name);
    }
};

QVariantList variant(const QVariant& value)
{
    return { QVariant::fromValue(QDBusVariant(value)) };
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// The session probes against fakes: players, the idle monitor and logind on a private bus, cameras
// and processes in fixture trees.
class TestActivityProbes : public QObject {
    Q_OBJECT

    test::PrivateDBusDaemon m_daemon;
    int m_connections = 0;

    QDBusConnection connect()
    {
        return QDBusConnection::connectToBus(m_daemon.address(), QStringLiteral("probe-%1").arg(++m_connections));
    }
    QString peerName() { return QStringLiteral("peer-%1").arg(++m_connections); }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            QSKIP("dbus-daemon is not installed");
        }
        const std::optional<QString> failure = m_daemon.start();
        QVERIFY2(!failure, failure ? qPrintable(*failure) : "");
    }

    void idleTimeComesFromTheIdleMonitorInSeconds()
    {
        QDBusConnection bus = connect();
        SessionIOService withoutMonitor(bus, nullptr);
        QVERIFY(!withoutMonitor.isAvailable());
        QCOMPARE(test::await(withoutMonitor.hidIdleTime()), 0.0);

        Peer mutter(m_daemon.address(), peerName(), QStringLiteral("org.gnome.Mutter.IdleMonitor"),
            QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"));
        mutter.object.answer = [](const QDBusMessage& message) -> std::optional<QVariantList> {
            if (message.member() != u"GetIdletime") {
                return std::nullopt;
            }
            return QVariantList { QVariant::fromValue(qulonglong(2500)) };
        };
        SessionIOService service(bus, nullptr);
        QVERIFY(service.isAvailable());
        QCOMPARE(test::await(service.hidIdleTime()), 2.5);
    }

    void aWaylandSessionNeverReadsTheXServersCounter()
    {
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        qputenv("DISPLAY", ":99");
        const bool opened = X11IdleTime::open() != nullptr;
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("DISPLAY", display);
        QVERIFY(!opened);
    }

    void mediaPlaysWhenAPlayerSaysSoOrStaysSilent_data()
    {
        QTest::addColumn<QStringList>("players"); // each "Playing", "Paused", "Stopped" or "silent"
        QTest::addColumn<bool>("playing");
        QTest::newRow("no player") << QStringList() << false;
        QTest::newRow("paused and stopped") << QStringList { u"Paused"_qs, u"Stopped"_qs } << false;
        QTest::newRow("one of two playing") << QStringList { u"Paused"_qs, u"Playing"_qs } << true;
        QTest::newRow("a player silent for a second") << QStringList { u"Paused"_qs, u"silent"_qs } << true;
    }

    void mediaPlaysWhenAPlayerSaysSoOrStaysSilent()
    {
        QFETCH(QStringList, players);
        QFETCH(bool, playing);
        std::vector<std::unique_ptr<Peer>> peers;
        for (const QString& status : players) {
            const QString service = u"org.mpris.MediaPlayer2.player"_qs + QString::number(peers.size());
            auto peer = std::make_unique<Peer>(
                m_daemon.address(), peerName(), service, QStringLiteral("/org/mpris/MediaPlayer2"));
            peer->object.answer = [status](const QDBusMessage& message) -> std::optional<QVariantList> {
                const bool asked = message.member() == u"Get"
                    && message.arguments().value(0).toString() == u"org.mpris.MediaPlayer2.Player"
                    && message.arguments().value(1).toString() == u"PlaybackStatus";
                if (status == u"silent" || !asked) {
                    return std::nullopt;
                }
                return variant(status);
            };
            peers.push_back(std::move(peer));
        }
        // Another name on the bus is no player.
        Peer other(m_daemon.address(), peerName(), QStringLiteral("org.example.Playing"),
            QStringLiteral("/org/mpris/MediaPlayer2"));
        other.object.answer = [](const QDBusMessage&) { return variant(u"Playing"_qs); };

        MprisNowPlaying nowPlaying(connect());
        QCOMPARE(test::await(nowPlaying.isPlaying()), playing);
    }

    void withoutABusNothingPlays()
    {
        MprisNowPlaying nowPlaying(QDBusConnection::connectToBus(u"unix:path=/nonexistent"_qs, u"nobus"_qs));
        QVERIFY(!test::await(nowPlaying.isPlaying()));
    }

    void locksThroughLogindElseTheScreenSaver()
    {
        const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");
        QDBusConnection bus = connect();
        {
            // Neither answers: the state is unknown and a lock fails.
            DBusSessionLock nobody(bus, bus);
            QCOMPARE(test::await(nobody.isLocked()), std::optional<bool>());
            QVERIFY(!test::await(nobody.lock()));
        }
        {
            Peer saver(m_daemon.address(), peerName(), QStringLiteral("org.freedesktop.ScreenSaver"),
                QStringLiteral("/org/freedesktop/ScreenSaver"));
            bool active = false;
            saver.object.answer = [&active](const QDBusMessage& message) -> std::optional<QVariantList> {
                if (message.member() == u"Lock") {
                    active = true;
                    return QVariantList {};
                }
                return QVariantList { active };
            };
            DBusSessionLock lock(bus, bus);
            QCOMPARE(test::await(lock.isLocked()), std::optional<bool>(false));
            QVERIFY(test::await(lock.lock()));
            QCOMPARE(test::await(lock.isLocked()), std::optional<bool>(true));
        }
        Peer logind(m_daemon.address(), peerName(), QStringLiteral("org.freedesktop.login1"), QStringLiteral("/"));
        bool locked = false;
        QString askedFor;
        logind.object.answer = [&](const QDBusMessage& message) -> std::optional<QVariantList> {
            if (message.member() == u"GetSession") {
                askedFor = message.arguments().value(0).toString();
                return QVariantList { QVariant::fromValue(QDBusObjectPath(sessionPath)) };
            }
            if (message.path() != sessionPath) {
                return std::nullopt;
            }
            if (message.member() == u"Lock") {
                locked = true;
                return QVariantList {};
            }
            if (message.member() == u"Get" && message.arguments().value(1).toString() == u"LockedHint") {
                return variant(locked);
            }
            return std::nullopt;
        };
        DBusSessionLock lock(bus, bus);
        QCOMPARE(test::await(lock.isLocked()), std::optional<bool>(false));
        QCOMPARE(askedFor, u"auto"_qs);
        QVERIFY(test::await(lock.lock()));
        QVERIFY(locked);
        QCOMPARE(test::await(lock.isLocked()), std::optional<bool>(true));
    }

    void unlocksAndInhibitsIdleOnlyThroughLogind()
    {
        const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");
        QDBusConnection bus = connect();
        {
            // The screen saver alone neither unlocks nor inhibits.
            Peer saver(m_daemon.address(), peerName(), QStringLiteral("org.freedesktop.ScreenSaver"),
                QStringLiteral("/org/freedesktop/ScreenSaver"));
            saver.object.answer = [](const QDBusMessage&) { return QVariantList { true }; };
            DBusSessionLock lock(bus, bus);
            QVERIFY(test::await(lock.unlock()).has_value());
            QVERIFY(!test::await(lock.inhibitIdle(u"Quillmar"_qs, u"Login with Quillmar"_qs)));
        }
        Peer logind(m_daemon.address(), peerName(), QStringLiteral("org.freedesktop.login1"), QStringLiteral("/"));
        bool locked = true;
        bool denyUnlock = false;
        QVariantList inhibitArguments;
        int pipeEnds[2] = { -1, -1 };
        QVERIFY(::pipe(pipeEnds) == 0);
        logind.object.refuse = [&](const QDBusMessage& message) -> std::optional<QString> {
            if (denyUnlock && message.member() == u"Unlock") {
                return u"not allowed"_qs;
            }
            return std::nullopt;
        };
        logind.object.answer = [&](const QDBusMessage& message) -> std::optional<QVariantList> {
            if (message.member() == u"GetSession") {
                return QVariantList { QVariant::fromValue(QDBusObjectPath(sessionPath)) };
            }
            if (message.member() == u"Inhibit" && message.path() == u"/org/freedesktop/login1") {
                inhibitArguments = message.arguments();
                return QVariantList { QVariant::fromValue(QDBusUnixFileDescriptor(pipeEnds[1])) };
            }
            if (message.member() == u"Unlock" && message.path() == sessionPath) {
                locked = false;
                return QVariantList {};
            }
            return std::nullopt;
        };
        DBusSessionLock lock(bus, bus);
        denyUnlock = true;
        const std::optional<QString> refused = test::await(lock.unlock());
        QVERIFY(refused && refused->contains(u"not allowed"_qs));
        QVERIFY(locked);
        denyUnlock = false;
        QCOMPARE(test::await(lock.unlock()), std::optional<QString>());
        QVERIFY(!locked);

        // The inhibitor holds the write end of logind's pipe: logind sees it dropped as end of file.
        std::unique_ptr<IdleInhibitor> inhibitor
            = test::await(lock.inhibitIdle(u"Quillmar"_qs, u"Login with Quillmar"_qs));
        QVERIFY(inhibitor);
        const QVariantList expected { u"idle"_qs, u"Quillmar"_qs, u"Login with Quillmar"_qs, u"block"_qs };
        QCOMPARE(inhibitArguments, expected);
        ::close(pipeEnds[1]);
        pollfd readEnd { pipeEnds[0], POLLIN, 0 };
        QCOMPARE(::poll(&readEnd, 1, 0), 0);
        inhibitor.reset();
        QTRY_COMPARE(::poll(&readEnd, 1, 0), 1);
        char byte = 0;
        QCOMPARE(::read(pipeEnds[0], &byte, 1), ssize_t(0));
        ::close(pipeEnds[0]);
    }

    void camerasAreListedFromSysfsAndRunWhileOurProcessHoldsTheirNode()
    {
        QTemporaryDir root;
        const QString sys = root.filePath(u"sys"_qs);
        const QString proc = root.filePath(u"proc"_qs);
        const QString dev = root.filePath(u"dev"_qs);
        QDir().mkpath(dev);
        {
            SysfsVideoDeviceSource none(sys, dev, proc);
            QCOMPARE(none.allDevices(), QList<MediaDevice>());
        }
        writeFile(sys + u"/class/video4linux/video2/name"_qs, "Integrated Camera\n");
        QDir().mkpath(sys + u"/class/video4linux/video0"_qs); // its name cannot be read
        writeFile(sys + u"/class/video4linux/vbi0/name"_qs, "Teletext\n");
        writeFile(dev + u"/video0"_qs, {});
        writeFile(dev + u"/video2"_qs, {});
        // Process 100 holds a file and a socket, process 200 the camera's node; "self" is no process.
        QDir().mkpath(proc + u"/100/fd"_qs);
        QDir().mkpath(proc + u"/200/fd"_qs);
        QDir().mkpath(proc + u"/self/fd"_qs);
        QVERIFY(QFile::link(u"/home/ann/notes.txt"_qs, proc + u"/100/fd/3"_qs));
        QVERIFY(QFile::link(u"socket:[123]"_qs, proc + u"/100/fd/4"_qs));
        QVERIFY(QFile::link(u"/dev/video0"_qs, proc + u"/self/fd/5"_qs));

        SysfsVideoDeviceSource source(sys, dev, proc);
        const QList<MediaDevice> devices = source.allDevices();
        const QList<MediaDevice> expected { { 0, std::nullopt }, { 2, u"Integrated Camera"_qs } };
        QCOMPARE(devices, expected);
        QCOMPARE(MediaDevice::describe(devices), u"[Unknown, Integrated Camera]"_qs);
        QVERIFY(!source.isRunningSomewhere(devices[0]));
        QVERIFY(!source.isRunningSomewhere(devices[1]));

        // A process opens the camera: inotify sees the node opened and a walk finds the holder.
        QVERIFY(QFile::link(u"/dev/video2"_qs, proc + u"/200/fd/7"_qs));
        QSignalSpy walked(&source, &SysfsVideoDeviceSource::walked);
        const int walks = source.walkCount();
        const int fd = ::open(QFile::encodeName(dev + u"/video2"_qs).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        QVERIFY(walked.wait(5000));
        QVERIFY(source.walkCount() > walks);
        QVERIFY(source.isRunningSomewhere(devices[1]));
        QVERIFY(!source.isRunningSomewhere(devices[0]));

        // It closes it again.
        QVERIFY(QFile::remove(proc + u"/200/fd/7"_qs));
        ::close(fd);
        QTRY_VERIFY(!source.isRunningSomewhere(devices[1]));
    }

    void aBatchOfUsbChangesGivesOneCallPerKind_data()
    {
        QTest::addColumn<QList<bool>>("batch");
        QTest::addColumn<QList<bool>>("calls");
        QTest::newRow("three arrivals") << QList<bool> { true, true, true } << QList<bool> { true };
        QTest::newRow("two removals") << QList<bool> { false, false } << QList<bool> { false };
        QTest::newRow("arrivals and a removal") << QList<bool> { true, false, true } << QList<bool> { true, false };
        QTest::newRow("nothing of interest") << QList<bool>() << QList<bool>();
    }

    void aBatchOfUsbChangesGivesOneCallPerKind()
    {
        QFETCH(QList<bool>, batch);
        QFETCH(QList<bool>, calls);
        ScriptedUSBMonitor monitor;
        QList<bool> seen;
        monitor.setCallback([&seen](bool arrived) { seen.append(arrived); });
        QVERIFY(monitor.start());
        monitor.simulateBatch(batch);
        QCOMPARE(seen, calls);
    }
};

QTEST_GUILESS_MAIN(TestActivityProbes)
#include "TestActivityProbes.moc"
