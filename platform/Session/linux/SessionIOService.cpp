#include "platform/Session/linux/SessionIOService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include <qcoro/qcorodbuspendingcall.h>

#include "platform/Session/linux/X11IdleTime.h"

namespace quillmar::platform {

namespace {

const QString IdleMonitor = QStringLiteral("org.gnome.Mutter.IdleMonitor");
// The compositor answers at once or not at all.
constexpr int IdleTimeoutMs = 500;

} // namespace

SessionIOService::SessionIOService(QDBusConnection sessionBus, std::unique_ptr<X11IdleTime> x11)
    : m_bus(std::move(sessionBus))
    , m_x11(std::move(x11))
    , m_available(mutterRuns() || m_x11)
{
}

SessionIOService::~SessionIOService() = default;

bool SessionIOService::mutterRuns() const
{
    return m_bus.isConnected() && m_bus.interface() && m_bus.interface()->isServiceRegistered(IdleMonitor).value();
}

QString SessionIOService::sourceName() const
{
    if (mutterRuns()) {
        return QStringLiteral("GNOME idle monitor");
    }
    return m_x11 ? QStringLiteral("X11 screen saver extension") : QStringLiteral("none");
}

QCoro::Task<double> SessionIOService::hidIdleTime()
{
    if (m_bus.isConnected()) {
        const QDBusPendingCall call = m_bus.asyncCall(
            QDBusMessage::createMethodCall(IdleMonitor, QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                IdleMonitor, QStringLiteral("GetIdletime")),
            IdleTimeoutMs);
        const QDBusMessage reply = co_await call;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            bool ok = false;
            const qulonglong milliseconds = reply.arguments().constFirst().toULongLong(&ok);
            if (ok) {
                m_available = true;
                co_return double(milliseconds) / 1000.0;
            }
        }
    }
    const std::optional<double> x11Seconds = m_x11 ? m_x11->idleSeconds() : std::nullopt;
    m_available = x11Seconds.has_value();
    co_return x11Seconds.value_or(0.0);
}

} // namespace quillmar::platform
