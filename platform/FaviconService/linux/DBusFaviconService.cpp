#include "platform/FaviconService/linux/DBusFaviconService.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <qcoro/qcorosignal.h>

#include "base/QMLogger.h"
#include "platform/FaviconService/FaviconServiceError.h"
#include "platform/FaviconService/FaviconServiceWire.h"
#include "platform/Ipc/IpcPeerIdentity.h"

namespace quillmar::platform {

namespace {

FaviconServiceError clientError(int code, const QString& description)
{
    return FaviconServiceError(FaviconServiceError::ClientDomain.toString(), code, description, false);
}

QDBusMessage busCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), method);
}

} // namespace

DBusFaviconService::DBusFaviconService(
    QDBusConnection bus, std::shared_ptr<IpcPeerIdentities> identities, IpcTrust trust)
    : m_bus(std::move(bus))
    , m_identities(std::move(identities))
    , m_trust(std::move(trust))
{
}

FaviconServiceError DBusFaviconService::errorOf(const QString& name, const QString& message)
{
    using namespace PictoloadWire;
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString domain = dot < 0 ? name : name.left(dot);
    const QString kind = name.mid(dot + 1);
    if (domain == LoaderErrorDomain) {
        const int code = kind == InvalidHostname ? -1
            : kind == FailedToLoadFavicon        ? -2
            : kind == FailedToEncodeImage        ? -3
                                                 : 0;
        return FaviconServiceError(domain, code, message, true);
    }
    if (domain == FinderErrorDomain) {
        bool unreachable = false;
        for (const QStringView unreachableKind : FinderUnreachableKinds) {
            unreachable = unreachable || kind == unreachableKind;
        }
        return FaviconServiceError(domain, 0, message, !unreachable);
    }
    // The bus's own errors (no reply, the service gone): nothing about the site.
    return FaviconServiceError(domain, NoReply, message, false);
}

QCoro::Task<QString> DBusFaviconService::checkedOwner()
{
    // Activation starts the service when no one owns the name; an owner already there is fine.
    QDBusMessage start = busCall(QStringLiteral("StartServiceByName"));
    start << PictoloadWire::ServiceName.toString() << quint32(0);
    QDBusPendingCallWatcher starting(m_bus.asyncCall(start, CallTimeoutMs));
    co_await qCoro(&starting, &QDBusPendingCallWatcher::finished);
    QDBusMessage owner = busCall(QStringLiteral("GetNameOwner"));
    owner << PictoloadWire::ServiceName.toString();
    QDBusPendingCallWatcher asking(m_bus.asyncCall(owner, CallTimeoutMs));
    co_await qCoro(&asking, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QString> reply = asking;
    if (reply.isError()) {
        throw clientError(NoService, QStringLiteral("The icon service is not available"));
    }
    const QString uniqueName = reply.value();
    if (uniqueName != m_checkedOwner) {
        if (const std::optional<QString> refused = m_trust.rejection(m_identities->identityOf(uniqueName))) {
            QMLogger::generic().error(u"Icon service refused: %{public}@", { *refused });
            throw clientError(Untrusted, QStringLiteral("The icon service is not the product's own"));
        }
        m_checkedOwner = uniqueName;
    }
    co_return uniqueName;
}

QCoro::Task<QByteArray> DBusFaviconService::loadImage(QString host)
{
    if (!m_bus.isConnected()) {
        throw clientError(NoBus, QStringLiteral("No session bus"));
    }
    auto owner = checkedOwner();
    const QString uniqueName = co_await owner;
    QDBusMessage call = QDBusMessage::createMethodCall(uniqueName, PictoloadWire::ObjectPath.toString(),
        PictoloadWire::Interface.toString(), PictoloadWire::LoadImageFrom.toString());
    call << host;
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(call, CallTimeoutMs));
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QByteArray> reply = watcher;
    if (reply.isError()) {
        throw errorOf(reply.error().name(), reply.error().message());
    }
    const QByteArray png = reply.value();
    if (png.size() > PictoloadWire::MaxReplyBytes) {
        throw clientError(BadReply, QStringLiteral("The icon service sent too much"));
    }
    co_return png;
}

} // namespace quillmar::platform
