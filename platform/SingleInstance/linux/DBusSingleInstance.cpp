#include "platform/SingleInstance/linux/DBusSingleInstance.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSingleInstance, "com.quillmar.quillmarGo.SingleInstance")

namespace quillmar::platform {

namespace {

// A later start waits this long for the first instance, which may be busy starting up.
constexpr int ForwardTimeoutMs = 10000;

} // namespace

DBusSingleInstance::DBusSingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

DBusSingleInstance::~DBusSingleInstance()
{
    if (m_claimed) {
        m_bus.unregisterObject(ObjectPath.toString());
        m_bus.unregisterService(ServiceName.toString());
    }
}

bool DBusSingleInstance::claim()
{
    if (m_claimed) {
        return true;
    }
    if (!m_bus.isConnected()) {
        qCInfo(lcSingleInstance, "No session bus: this start runs on its own");
        return true;
    }
    // The object first, so that a request arriving as soon as the name is ours finds it.
    if (!m_bus.registerObject(ObjectPath.toString(), this, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(
            lcSingleInstance, "Cannot export the instance object: %s", qUtf8Printable(m_bus.lastError().message()));
        return true;
    }
    if (!m_bus.registerService(ServiceName.toString())) {
        m_bus.unregisterObject(ObjectPath.toString());
        return false;
    }
    m_claimed = true;
    return true;
}

std::optional<QString> DBusSingleInstance::forward(const QString& request)
{
    if (!m_bus.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        ServiceName.toString(), ObjectPath.toString(), ServiceName.toString(), QStringLiteral("Request"));
    call << request;
    const QDBusReply<QString> reply = m_bus.call(call, QDBus::Block, ForwardTimeoutMs);
    if (!reply.isValid()) {
        qCWarning(lcSingleInstance, "The running instance did not answer: %s", qUtf8Printable(reply.error().message()));
        return std::nullopt;
    }
    return reply.value();
}

QString DBusSingleInstance::Request(const QString& request)
{
    // The session bus is the user's own, but a system-wide or shared bus need not be.
    if (calledFromDBus()) {
        const QDBusReply<uint> uid = m_bus.interface()->serviceUid(message().service());
        if (!uid.isValid() || uid.value() != ::getuid()) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not this user's program"));
            return {};
        }
    }
    return m_handler ? m_handler(request) : QString();
}

} // namespace quillmar::platform
