#include "tests/support/demo/radio/DemoSession.h"

#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QList>

namespace quillmar::test {

namespace {

const QString Logind = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindSession = QStringLiteral("org.freedesktop.login1.Session");
const QString IdleMonitor = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString IdleMonitorPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.quillmardemo");
const QString PlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

// One object path: every call made to it goes to `answer`, which returns the reply's arguments, or
// none for an unknown method.
class ScriptedObject : public QDBusVirtualObject {
public:
    explicit ScriptedObject(std::function<std::optional<QVariantList>(const QDBusMessage&)> answer)
        : m_answer(std::move(answer))
    {
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (const std::optional<QVariantList> arguments = m_answer(message)) {
            connection.send(message.createReply(*arguments));
        } else {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    std::function<std::optional<QVariantList>(const QDBusMessage&)> m_answer;
};

bool isProperty(const QDBusMessage& message, const QString& interface, const QString& name)
{
    return message.interface() == Properties && message.member() == u"Get" && message.arguments().size() == 2
        && message.arguments().at(0).toString() == interface && message.arguments().at(1).toString() == name;
}

} // namespace

class DemoSession::Objects {
public:
    QList<ScriptedObject*> objects;
    // The write ends of the idle inhibitors' pipes: an inhibitor lives while its read end is open.
    QList<int> inhibitors;

    ~Objects()
    {
        qDeleteAll(objects);
        for (const int descriptor : std::as_const(inhibitors)) {
            ::close(descriptor);
        }
    }
};

DemoSession::DemoSession(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_objects(new Objects)
{
    m_lastInput.start();
}

DemoSession::~DemoSession()
{
    for (const QString& path : { LogindPath, QString::fromLatin1(SessionPath), IdleMonitorPath, PlayerPath }) {
        m_bus.unregisterObject(path);
    }
    delete m_objects;
}

bool DemoSession::start()
{
    const QString sessionPath = QString::fromLatin1(SessionPath);
    auto* manager = new ScriptedObject([this, sessionPath](const QDBusMessage& message) -> std::optional<QVariantList> {
        if (message.member() == u"GetSession") {
            return QVariantList { QVariant::fromValue(QDBusObjectPath(sessionPath)) };
        }
        if (message.member() == u"Inhibit") {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0) {
                return std::nullopt;
            }
            const QDBusUnixFileDescriptor handedOut(ends[0]);
            ::close(ends[0]);
            m_objects->inhibitors.append(ends[1]);
            return QVariantList { QVariant::fromValue(handedOut) };
        }
        return std::nullopt;
    });
    auto* session = new ScriptedObject([this](const QDBusMessage& message) -> std::optional<QVariantList> {
        if (isProperty(message, LogindSession, QStringLiteral("LockedHint"))) {
            return QVariantList { QVariant::fromValue(QDBusVariant(m_locked)) };
        }
        if (message.member() == u"Lock" || message.member() == u"Unlock") {
            setLocked(message.member() == u"Lock");
            return QVariantList {};
        }
        return std::nullopt;
    });
    auto* idle = new ScriptedObject([this](const QDBusMessage& message) -> std::optional<QVariantList> {
        if (message.member() == u"GetIdletime") {
            return QVariantList { QVariant::fromValue(qulonglong(idleMilliseconds())) };
        }
        return std::nullopt;
    });
    auto* player = new ScriptedObject([this](const QDBusMessage& message) -> std::optional<QVariantList> {
        if (isProperty(message, QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("PlaybackStatus"))) {
            return QVariantList { QVariant::fromValue(
                QDBusVariant(m_playing ? QStringLiteral("Playing") : QStringLiteral("Paused"))) };
        }
        return std::nullopt;
    });
    m_objects->objects = { manager, session, idle, player };
    const QList<std::pair<QString, ScriptedObject*>> paths { { LogindPath, manager }, { sessionPath, session },
        { IdleMonitorPath, idle }, { PlayerPath, player } };
    for (const auto& [path, object] : paths) {
        if (!m_bus.registerVirtualObject(path, object)) {
            return false;
        }
    }
    for (const QString& name : { Logind, IdleMonitor, Player }) {
        if (!m_bus.registerService(name)) {
            return false;
        }
    }
    return true;
}

void DemoSession::touch()
{
    m_lastInput.restart();
}

void DemoSession::setLocked(bool locked)
{
    if (locked == m_locked) {
        return;
    }
    m_locked = locked;
    m_bus.send(QDBusMessage::createSignal(
        QString::fromLatin1(SessionPath), LogindSession, locked ? QStringLiteral("Lock") : QStringLiteral("Unlock")));
    Q_EMIT lockedChanged(locked);
}

int DemoSession::inhibitorCount() const
{
    int count = 0;
    for (const int descriptor : std::as_const(m_objects->inhibitors)) {
        pollfd writer { descriptor, POLLOUT, 0 };
        if (::poll(&writer, 1, 0) == 1 && !(writer.revents & (POLLERR | POLLHUP))) {
            ++count;
        }
    }
    return count;
}

} // namespace quillmar::test
