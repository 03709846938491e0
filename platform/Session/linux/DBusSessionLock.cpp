#include "platform/Session/linux/DBusSessionLock.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <qcoro/qcorodbuspendingcall.h>

namespace quillmar::platform {

namespace {

const QString Logind = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString ScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
// A locker that has not answered within this long is not going to.
constexpr int CallTimeoutMs = 2000;

QCoro::Task<QDBusMessage> callAsync(QDBusConnection bus, QDBusMessage message)
{
    const QDBusPendingCall call = bus.asyncCall(message, CallTimeoutMs);
    co_return co_await call;
}

// logind drops the inhibitor once every copy of its descriptor is closed.
class LogindInhibitor : public IdleInhibitor {
public:
    explicit LogindInhibitor(QDBusUnixFileDescriptor descriptor)
        : m_descriptor(std::move(descriptor))
    {
    }

private:
    QDBusUnixFileDescriptor m_descriptor;
};

QDBusMessage screenSaverCall(const QString& method)
{
    return QDBusMessage::createMethodCall(
        ScreenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"), ScreenSaver, method);
}

} // namespace

DBusSessionLock::DBusSessionLock(QDBusConnection systemBus, QDBusConnection sessionBus)
    : m_systemBus(std::move(systemBus))
    , m_sessionBus(std::move(sessionBus))
{
}

QCoro::Task<std::optional<QString>> DBusSessionLock::sessionPath()
{
    if (m_sessionPath) {
        const QString known = *m_sessionPath;
        co_return known;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        Logind, LogindPath, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSession"));
    message.setArguments({ QStringLiteral("auto") });
    auto call = callAsync(m_systemBus, message);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return std::nullopt;
    }
    const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
    if (path.isEmpty()) {
        co_return std::nullopt;
    }
    m_sessionPath = path;
    co_return path;
}

QCoro::Task<std::optional<bool>> DBusSessionLock::isLocked()
{
    auto pathTask = sessionPath();
    if (const std::optional<QString> path = co_await pathTask) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            Logind, *path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        message.setArguments({ QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("LockedHint") });
        auto call = callAsync(m_systemBus, message);
        const QDBusMessage reply = co_await call;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            co_return std::nullopt;
        }
        const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
        if (value.metaType() != QMetaType::fromType<bool>()) {
            co_return std::nullopt;
        }
        co_return value.toBool();
    }
    auto call = callAsync(m_sessionBus, screenSaverCall(QStringLiteral("GetActive")));
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
        || reply.arguments().constFirst().metaType() != QMetaType::fromType<bool>()) {
        co_return std::nullopt;
    }
    co_return reply.arguments().constFirst().toBool();
}

QCoro::Task<bool> DBusSessionLock::lock()
{
    auto pathTask = sessionPath();
    if (const std::optional<QString> path = co_await pathTask) {
        auto call = callAsync(m_systemBus,
            QDBusMessage::createMethodCall(
                Logind, *path, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock")));
        const QDBusMessage reply = co_await call;
        co_return reply.type() == QDBusMessage::ReplyMessage;
    }
    auto call = callAsync(m_sessionBus, screenSaverCall(QStringLiteral("Lock")));
    const QDBusMessage reply = co_await call;
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

QCoro::Task<std::optional<QString>> DBusSessionLock::unlock()
{
    auto pathTask = sessionPath();
    const std::optional<QString> path = co_await pathTask;
    if (!path) {
        co_return QStringLiteral("no logind session: this session cannot be unlocked from here");
    }
    auto call = callAsync(m_systemBus,
        QDBusMessage::createMethodCall(
            Logind, *path, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Unlock")));
    const QDBusMessage reply = co_await call;
    if (reply.type() == QDBusMessage::ReplyMessage) {
        co_return std::nullopt;
    }
    co_return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

QCoro::Task<std::unique_ptr<IdleInhibitor>> DBusSessionLock::inhibitIdle(QString who, QString why)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        Logind, LogindPath, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    message.setArguments({ QStringLiteral("idle"), who, why, QStringLiteral("block") });
    auto call = callAsync(m_systemBus, message);
    const QDBusMessage reply = co_await call;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        co_return std::unique_ptr<IdleInhibitor>();
    }
    const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!descriptor.isValid()) {
        co_return std::unique_ptr<IdleInhibitor>();
    }
    co_return std::unique_ptr<IdleInhibitor>(std::make_unique<LogindInhibitor>(descriptor));
}

} // namespace quillmar::platform
