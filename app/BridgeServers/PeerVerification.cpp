#include "app/BridgeServers/PeerVerification.h"

#include <algorithm>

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
    QList<platform::PeerHiddenProcess> hidden;
    QSet<qint64> hiddenPids;
    for (const Asked& connection : std::as_const(asked)) {
        for (const platform::PeerHiddenProcess& process : owners.value(connection.resolved).hidden) {
            if (!hiddenPids.contains(process.pid)) {
                hiddenPids.insert(process.pid);
                hidden.append(process);
            }
        }
    }
    const QSet<qint64> excused = browserDescendants(hidden, verifier);
    for (const Asked& connection : std::as_const(asked)) {
        bool allTrusted = true;
        for (qsizetype k = connection.first; k < connection.first + connection.count; ++k) {
            allTrusted = allTrusted && names.value(k).has_value();
        }
        if (!allTrusted) {
            continue;
        }
        // Step 5: a process of ours that we cannot look into may hold this socket and talk through it
        // while a browser it started holds a copy for show.
        bool noneUnseen = true;
        for (const platform::PeerHiddenProcess& process : owners.value(connection.resolved).hidden) {
            if (!excused.contains(process.pid)) {
                QMLogger::websocket().error(u"Can't list the open files of pid %{public}d, which no allowed browser "
                                            u"started; it may hold %{public}s",
                    { process.pid, loopback[connection.resolved].text() });
                noneUnseen = false;
            }
        }
        if (noneUnseen) {
            peers[connection.position] = platform::VerifiedPeer { *names.value(connection.first), connection.pid,
                programs.value(connection.first) };
        }
    }
    return peers;
}

QSet<qint64> PeerVerification::browserDescendants(
    const QList<platform::PeerHiddenProcess>& hidden, PortVerifierProtocol& verifier)
{
    // Each process climbs its parents, nearest first, until one runs an accepted browser. The verifier is
    // asked in rounds about the next program of every process still climbing, each program once, so
    // that the session's own programs above a browser are never asked about when the browser is.
    struct Climb {
        const platform::PeerHiddenProcess* process;
        qsizetype next = 0;
    };
    QList<Climb> climbing;
    for (const platform::PeerHiddenProcess& process : hidden) {
        climbing.append({ &process, 0 });
    }
    QSet<qint64> excused;
    QList<std::pair<platform::ExecutableIdentity, bool>> answered;
    const auto answerFor = [&](const platform::ExecutableIdentity& program) -> std::optional<bool> {
        for (const auto& [known, accepted] : std::as_const(answered)) {
            if (known.sameFile(program)) {
                return accepted;
            }
        }
        return std::nullopt;
    };
    while (!climbing.isEmpty()) {
        QList<platform::ExecutableIdentity> asking;
        QList<Climb> waiting;
        for (Climb climb : std::as_const(climbing)) {
            const QList<platform::PeerSocketHolder>& ancestors = climb.process->ancestors;
            bool excuse = false;
            bool ask = false;
            while (climb.next < ancestors.size()) {
                const platform::PeerSocketHolder& ancestor = ancestors[climb.next];
                // A program that cannot be read, or was replaced since it started, vouches for nothing.
                if (!ancestor.executable || ancestor.executableReplaced) {
                    ++climb.next;
                    continue;
                }
                const std::optional<bool> known = answerFor(*ancestor.executable);
                if (!known) {
                    // This ancestor is looked at again once its answer is in.
                    ask = true;
                    if (std::none_of(asking.cbegin(), asking.cend(), [&](const platform::ExecutableIdentity& program) {
                            return program.sameFile(*ancestor.executable);
                        })) {
                        asking.append(*ancestor.executable);
                    }
                    break;
                }
                if (*known) {
                    excuse = true;
                    break;
                }
                ++climb.next;
            }
            if (excuse) {
                excused.insert(climb.process->pid);
            } else if (ask) {
                waiting.append(climb);
            }
        }
        if (asking.isEmpty()) {
            break;
        }
        const QList<std::optional<QString>> names = verifier.validatedBrowserNames(asking);
        for (qsizetype i = 0; i < asking.size(); ++i) {
            answered.append({ asking[i], names.value(i).has_value() });
        }
        climbing = waiting;
    }
    return excused;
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
        if (holder.executableReplaced) {
            logger.error(u"%{public}s was replaced while it ran (pid %{public}d); restart it to connect: %{public}s",
                { holder.executable->path, holder.pid, connection });
            return false;
        }
    }
    return true;
}

} // namespace quillmar
