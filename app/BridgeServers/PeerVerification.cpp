#include "app/BridgeServers/PeerVerification.h"

#include <QSet>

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
    const QList<platform::SocketEndpoints>& connections, PortVerifierProtocol& verifier,
    const QList<Check>& checks) const
{
    QList<std::optional<platform::VerifiedPeer>> peers(connections.size());
    QList<platform::SocketEndpoints> loopback;
    QList<qsizetype> positions;
    QList<Check> loopbackChecks;
    for (qsizetype i = 0; i < connections.size(); ++i) {
        if (connections[i].peerAddress.isLoopback()) {
            loopback.append(connections[i]);
            positions.append(i);
            loopbackChecks.append(checks.value(i, Check::first));
        } else {
            QMLogger::websocket().error(u"Peer is not on this computer: %{public}s", { connections[i].text() });
        }
    }
    if (loopback.isEmpty()) {
        return peers;
    }
    const QList<platform::PeerSocketOwners> owners = m_resolver->resolveAll(loopback);
    logPassedOver(loopback, owners, loopbackChecks);
    // Steps 2 and 3 for each connection; the programs of those that pass go to the verifier together,
    // so that the allow-list is read once for the burst.
    struct Asked {
        qsizetype position;
        qsizetype resolved;
        qint64 pid;
        qsizetype first;
        qsizetype count;
    };
    QList<Asked> asked;
    QList<platform::ExecutableIdentity> programs;
    for (qsizetype j = 0; j < loopback.size(); ++j) {
        // A resolver that answered short has found nothing for the rest.
        const platform::PeerSocketOwners found = owners.value(j);
        if (!readableHolders(loopback[j], found)) {
            continue;
        }
        asked.append({ positions[j], j, found.holders.constFirst().pid, programs.size(), found.holders.size() });
        for (const platform::PeerSocketHolder& holder : found.holders) {
            programs.append(*holder.executable);
        }
    }
    if (programs.isEmpty()) {
        return peers;
    }
    const QList<std::optional<QString>> names = verifier.validatedBrowserNames(programs);
    for (const Asked& connection : std::as_const(asked)) {
        bool allTrusted = true;
        for (qsizetype k = connection.first; k < connection.first + connection.count; ++k) {
            allTrusted = allTrusted && names.value(k).has_value();
        }
        if (allTrusted) {
            peers[connection.position] = platform::VerifiedPeer { *names.value(connection.first), connection.pid,
                programs.value(connection.first) };
        }
    }
    return peers;
}

void PeerVerification::logPassedOver(const QList<platform::SocketEndpoints>& connections,
    const QList<platform::PeerSocketOwners>& owners, const QList<Check>& checks)
{
    // Where most processes are out of sight (a user namespace, another user's desktop) a line for each
    // would bury the log: one count per connection, the pids only for whoever asked for debug output.
    const QMLogger& logger = QMLogger::websocket();
    QSet<qint64> named;
    for (qsizetype j = 0; j < connections.size(); ++j) {
        const QList<platform::PeerHiddenProcess> hidden = owners.value(j).hidden;
        if (hidden.isEmpty()) {
            continue;
        }
        if (checks.value(j) == Check::first) {
            logger.info(u"%{public}s: passed over %ld processes whose open files can't be listed",
                { connections[j].text(), qint64(hidden.size()) });
        }
        if (!logger.debugWanted()) {
            continue;
        }
        // The resolver tells every connection of the pass about the same processes: each is named once.
        for (const platform::PeerHiddenProcess& process : hidden) {
            if (!named.contains(process.pid)) {
                named.insert(process.pid);
                logger.debug(u"Can't list the open files of pid %{public}d; passed over", { process.pid });
            }
        }
    }
}

bool PeerVerification::readableHolders(
    const platform::SocketEndpoints& endpoints, const platform::PeerSocketOwners& owners) const
{
    const QMLogger& logger = QMLogger::websocket();
    const QString connection = endpoints.text();
    if (!owners.socketUid) {
        logger.error(u"Failed to get PID: %{public}s", { connection });
        return false;
    }
    const quint32 ourUid = m_resolver->currentUid();
    if (*owners.socketUid != ourUid) {
        logger.error(u"Peer belongs to another user (uid %d): %{public}s", { *owners.socketUid, connection });
        return false;
    }
    if (owners.holders.isEmpty()) {
        logger.error(u"Failed to get PID: %{public}s", { connection });
        return false;
    }
    for (const platform::PeerSocketHolder& holder : owners.holders) {
        if (!holder.executable) {
            logger.error(u"Can't get running application of %{public}s, pid: %{public}d", { connection, holder.pid });
            return false;
        }
        logger.info(u"Get process path from pid %d: %{public}s", { holder.pid, holder.executable->path });
        if (holder.executableReplaced) {
            logger.error(u"%{public}s was replaced while it ran (pid %{public}d); restart it to connect: %{public}s",
                { holder.executable->path, holder.pid, connection });
            return false;
        }
        if (holder.tracedOrStopped) {
            logger.error(u"%{public}s (pid %{public}d) is traced or stopped: %{public}s",
                { holder.executable->path, holder.pid, connection });
            return false;
        }
    }
    return true;
}

} // namespace quillmar
