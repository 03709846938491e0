#include "app/BridgeServers/PeerVerification.h"

#include "app/BridgeServers/PortVerifierProtocol.h"
#include "base/QMLogger.h"
#include "platform/PeerProcess/PeerProcessResolver.h"

namespace quillmar {

PeerVerification::PeerVerification(std::shared_ptr<const platform::PeerProcessResolver> resolver)
    : m_resolver(std::move(resolver))
{
}

std::optional<platform::VerifiedPeer> PeerVerification::verify(
    const platform::SocketEndpoints& endpoints, PortVerifierProtocol& verifier) const
{
    return verifyAll({ endpoints }, verifier).constFirst();
}

QList<std::optional<platform::VerifiedPeer>> PeerVerification::verifyAll(
    const QList<platform::SocketEndpoints>& connections, PortVerifierProtocol& verifier) const
{
    QList<std::optional<platform::VerifiedPeer>> peers(connections.size());
    QList<platform::SocketEndpoints> loopback;
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < connections.size(); ++i) {
        if (connections[i].peerAddress.isLoopback()) {
            loopback.append(connections[i]);
            positions.append(i);
        } else {
            QMLogger::websocket().error(u"Peer is not on this computer: %{public}s", { connections[i].text() });
        }
    }
    if (loopback.isEmpty()) {
        return peers;
    }
    const QList<platform::PeerSocketOwners> owners = m_resolver->resolveAll(loopback);
    for (qsizetype j = 0; j < loopback.size(); ++j) {
        // A resolver that answered short has found nothing for the rest.
        peers[positions[j]] = judge(loopback[j], owners.value(j), verifier);
    }
    return peers;
}

std::optional<platform::VerifiedPeer> PeerVerification::judge(const platform::SocketEndpoints& endpoints,
    const platform::PeerSocketOwners& owners, PortVerifierProtocol& verifier) const
{
    const QMLogger& logger = QMLogger::websocket();
    const QString connection = endpoints.text();
    if (!owners.socketUid) {
        logger.error(u"Failed to get PID: %{public}s", { connection });
        return std::nullopt;
    }
    const quint32 ourUid = m_resolver->currentUid();
    if (*owners.socketUid != ourUid) {
        logger.error(u"Peer belongs to another user (uid %d): %{public}s", { *owners.socketUid, connection });
        return std::nullopt;
    }
    if (owners.holders.isEmpty()) {
        logger.error(u"Failed to get PID: %{public}s", { connection });
        return std::nullopt;
    }
    std::optional<platform::VerifiedPeer> peer;
    for (const platform::PeerSocketHolder& holder : owners.holders) {
        if (!holder.executable) {
            logger.error(u"Can't get running application of %{public}s, pid: %{public}d", { connection, holder.pid });
            return std::nullopt;
        }
        if (holder.executableReplaced) {
            logger.error(u"%{public}s was replaced while it ran (pid %{public}d); restart it to connect: %{public}s",
                { holder.executable->path, holder.pid, connection });
            return std::nullopt;
        }
        const std::optional<QString> name = verifier.validatedBrowserName(*holder.executable);
        if (!name) {
            return std::nullopt;
        }
        if (!peer) {
            peer = platform::VerifiedPeer { *name, holder.pid };
        }
    }
    return peer;
}

} // namespace quillmar
