#include "platform/Ipc/linux/DBusPeerIdentities.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"

namespace quillmar::platform {

DBusPeerIdentities::DBusPeerIdentities(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

std::optional<IpcPeerIdentity> DBusPeerIdentities::identityOf(const QString& uniqueName) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetConnectionCredentials"));
    call << uniqueName;
    // The daemon answers from what it holds; it never waits on the peer.
    const QDBusReply<QVariantMap> reply = m_bus.call(call, QDBus::Block, 5000);
    if (!reply.isValid()) {
        return std::nullopt;
    }
    const QVariantMap credentials = reply.value();
    IpcPeerIdentity identity;
    bool hasUid = false;
    identity.uid = credentials.value(QStringLiteral("UnixUserID")).toUInt(&hasUid);
    if (!hasUid) {
        return std::nullopt;
    }
    bool hasPid = false;
    const qint64 pid = credentials.value(QStringLiteral("ProcessID")).toLongLong(&hasPid);
    if (hasPid && pid > 0) {
        identity.pid = pid;
        const PeerSocketHolder program = ProcPeerProcessResolver().programOf(pid);
        identity.executable = program.executable;
        identity.executableReplaced = program.executableReplaced;
    }
    return identity;
}

} // namespace quillmar::platform
