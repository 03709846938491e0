#include "pictoload/PictoloadService.h"

#include "base/QMLogger.h"
#include "pictoload/PictoloadError.h"
#include "platform/Ipc/IpcPeerIdentity.h"

namespace quillmar::pictoload {

PictoloadService::PictoloadService(QDBusConnection bus, std::shared_ptr<platform::IpcPeerIdentities> identities,
    platform::IpcTrust trust, Loader loader, int idleExitMs)
    : m_bus(std::move(bus))
    , m_identities(std::move(identities))
    , m_trust(std::move(trust))
    , m_loader(std::move(loader))
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleExitMs);
    connect(&m_idle, &QTimer::timeout, this, &PictoloadService::idle);
    m_idle.start();
}

QByteArray PictoloadService::LoadImageFrom(const QString& host)
{
    // Decided on the sender's unique name, whose credentials the bus daemon took from the connection
    // itself: a process cannot borrow another's identity by its pid or a well-known name.
    const QDBusMessage call = message();
    if (const std::optional<QString> refused = m_trust.rejection(m_identities->identityOf(call.service()))) {
        QMLogger::pictoload().error(u"%{public}@", { *refused });
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Not a trusted caller"));
        return {};
    }
    setDelayedReply(true);
    // Started here and left to run: it answers the call itself when it ends.
    serve(call, host);
    return {};
}

QCoro::Task<> PictoloadService::serve(QDBusMessage call, QString host)
{
    ++m_running;
    m_idle.stop();
    QMLogger::pictoload().info(u"Loading image from %s...", { host });
    QDBusMessage reply;
    try {
        const QByteArray png = co_await m_loader(host);
        reply = call.createReply(QVariant::fromValue(png));
    } catch (const PictoloadError& error) {
        QMLogger::pictoload().error(u"Failed to load image from %s: %@", { host, error.description() });
        reply = call.createErrorReply(error.name(), error.description());
    } catch (const std::exception& error) {
        QMLogger::pictoload().error(u"Failed to load image from %s: %@", { host, LogArgument(error) });
        reply = call.createErrorReply(QDBusError::InternalError, QStringLiteral("The icon could not be loaded"));
    }
    m_bus.send(reply);
    if (--m_running == 0) {
        m_idle.start();
    }
}

} // namespace quillmar::pictoload
