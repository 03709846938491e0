#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>
#include <unistd.h>

#include <QFile>
#include <QHash>
#include <QMultiHash>
#include <QMutex>
#include <QSet>
#include <QtEndian>

namespace quillmar::platform {

namespace {

// The kernel prints an address as 32-bit words, each the number that the word's bytes (in network
// order in memory) make in host order: the memory bytes are those numbers stored in host order.
std::optional<QHostAddress> procAddress(const QByteArray& hex)
{
    if (hex.size() != 8 && hex.size() != 32) {
        return std::nullopt;
    }
    QByteArray bytes;
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        bool ok = false;
        const quint32 word = hex.mid(i, 8).toUInt(&ok, 16);
        if (!ok) {
            return std::nullopt;
        }
        bytes.append(reinterpret_cast<const char*>(&word), sizeof(word));
    }
    if (bytes.size() == 4) {
        return QHostAddress(qFromBigEndian<quint32>(bytes.constData()));
    }
    Q_IPV6ADDR address;
    memcpy(&address, bytes.constData(), 16);
    return QHostAddress(address);
}

std::optional<std::pair<QHostAddress, quint16>> procEndpoint(const QByteArray& text)
{
    const qsizetype colon = text.indexOf(':');
    if (colon < 0) {
        return std::nullopt;
    }
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok, 16);
    const std::optional<QHostAddress> address = procAddress(text.left(colon));
    if (!ok || port > 0xffff || !address) {
        return std::nullopt;
    }
    return std::pair { *address, static_cast<quint16>(port) };
}

// An IPv4 peer of an IPv6 socket shows as ::ffff:a.b.c.d; compare them as the same address.
bool procSameAddress(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::TolerantConversion);
}

// The client end's socket as the kernel's socket-diagnostics interface finds it by its four addresses
// and ports: the same owner and inode /proc/net/tcp lists, without making the kernel print every TCP
// socket of the system. None when the interface cannot tell (not built into this kernel, or the
// socket is not there): the tables then decide.
std::optional<std::pair<quint32, quint64>> procDiagnoseSocket(int netlink, const SocketEndpoints& endpoints)
{
    QHostAddress peer = endpoints.peerAddress;
    QHostAddress local = endpoints.localAddress;
    bool peerIsV4 = false;
    bool localIsV4 = false;
    const quint32 peerV4 = peer.toIPv4Address(&peerIsV4);
    const quint32 localV4 = local.toIPv4Address(&localIsV4);
    if (peerIsV4 != localIsV4) {
        return std::nullopt;
    }
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message {};
    message.header.nlmsg_len = sizeof(message);
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = peerIsV4 ? AF_INET : AF_INET6;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0U;
    // The socket whose own end is the peer's and whose other end is ours.
    message.request.id.idiag_sport = htons(endpoints.peerPort);
    message.request.id.idiag_dport = htons(endpoints.localPort);
    if (peerIsV4) {
        message.request.id.idiag_src[0] = htonl(peerV4);
        message.request.id.idiag_dst[0] = htonl(localV4);
    } else {
        const Q_IPV6ADDR peer6 = peer.toIPv6Address();
        const Q_IPV6ADDR local6 = local.toIPv6Address();
        memcpy(message.request.id.idiag_src, &peer6, 16);
        memcpy(message.request.id.idiag_dst, &local6, 16);
    }
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(netlink, &message, sizeof(message), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel))
        != ssize_t(sizeof(message))) {
        return std::nullopt;
    }
    alignas(nlmsghdr) char answer[8192];
    const ssize_t length = ::recv(netlink, answer, sizeof(answer), 0);
    if (length <= 0) {
        return std::nullopt;
    }
    int remaining = int(length);
    for (auto* header = reinterpret_cast<nlmsghdr*>(answer); NLMSG_OK(header, remaining);
         header = NLMSG_NEXT(header, remaining)) {
        if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            continue;
        }
        const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
        // The lookup may fall back to a listening socket; only the exact connection counts.
        const bool exact = socket->idiag_state != TCP_LISTEN && socket->id.idiag_sport == message.request.id.idiag_sport
            && socket->id.idiag_dport == message.request.id.idiag_dport
            && memcmp(socket->id.idiag_src, message.request.id.idiag_src, peerIsV4 ? 4 : 16) == 0
            && memcmp(socket->id.idiag_dst, message.request.id.idiag_dst, peerIsV4 ? 4 : 16) == 0;
        if (exact && socket->idiag_inode != 0) {
            return std::pair { quint32(socket->idiag_uid), quint64(socket->idiag_inode) };
        }
    }
    return std::nullopt;
}

// Calls `visit` with the name of each entry of the open directory `directory`, straight from the
// kernel's getdents64: no DIR object to allocate and none of readdir's extra calls, which count when
// the walk opens a directory for every process. `visit` returns false to end the listing early.
// False when the listing failed part way.
template <typename Visit> bool procEachEntry(int directory, Visit&& visit)
{
    alignas(dirent64) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = ::getdents64(directory, buffer, sizeof(buffer));
        if (length <= 0) {
            return length == 0;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            if (!visit(static_cast<const char*>(entry->d_name))) {
                return true;
            }
            offset += entry->d_reclen;
        }
    }
}

// How far up a hidden process's parents are followed: further than any browser nests its helpers,
// and a bound on a table that changes while it is read.
constexpr qsizetype ProcMaxAncestors = 64;

// The process has ended (or its pid is no longer there) while it was being looked at.
bool procGone(int error)
{
    return error == ENOENT || error == ESRCH;
}

// The lines of /proc/<pid>/status the walk needs.
struct ProcStatus {
    quint32 effectiveUid = 0;
    qint64 parent = 0;
    // A zombie: it released its descriptors when it ended.
    bool ended = false;
    // Traced by another process, or stopped.
    bool tracedOrStopped = false;
};

enum class ProcRead { Read, Gone, Failed };

// The rest of the line of `text` that starts with `key`, its leading blanks passed over.
std::optional<std::string_view> procStatusLine(std::string_view text, std::string_view key)
{
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (line.substr(0, key.size()) == key) {
            const std::string_view rest = line.substr(key.size());
            return rest.substr(std::min(rest.find_first_not_of(" \t"), rest.size()));
        }
        at = end + 1;
    }
    return std::nullopt;
}

// The `field`-th (from 0) of the blank-separated numbers of `line`.
std::optional<quint64> procStatusNumber(std::optional<std::string_view> line, int field = 0)
{
    if (!line) {
        return std::nullopt;
    }
    size_t at = 0;
    for (int index = 0;; ++index) {
        at = line->find_first_not_of(" \t", at);
        if (at == std::string_view::npos || (*line)[at] < '0' || (*line)[at] > '9') {
            return std::nullopt;
        }
        quint64 value = 0;
        for (; at < line->size() && (*line)[at] >= '0' && (*line)[at] <= '9'; ++at) {
            value = value * 10 + quint64((*line)[at] - '0');
        }
        if (index == field) {
            return value;
        }
    }
}

ProcRead procReadStatus(int procFd, qint64 pid, ProcStatus& status)
{
    char relative[32];
    std::snprintf(relative, sizeof(relative), "%lld/status", static_cast<long long>(pid));
    const int fd = ::openat(procFd, relative, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return procGone(errno) ? ProcRead::Gone : ProcRead::Failed;
    }
    // The lines wanted come first, within a few hundred bytes.
    char buffer[4096];
    size_t length = 0;
    while (length < sizeof(buffer)) {
        const ssize_t got = ::read(fd, buffer + length, sizeof(buffer) - length);
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return procGone(error) ? ProcRead::Gone : ProcRead::Failed;
        }
        if (got == 0) {
            break;
        }
        length += size_t(got);
    }
    ::close(fd);
    const std::string_view text(buffer, length);
    // "Uid:" lists the real, effective, saved and file-system uids; the effective one is what the
    // process acts as, and what owns its /proc directory.
    const std::optional<quint64> uid = procStatusNumber(procStatusLine(text, "Uid:"), 1);
    const std::optional<quint64> parent = procStatusNumber(procStatusLine(text, "PPid:"));
    const std::optional<std::string_view> state = procStatusLine(text, "State:");
    const std::optional<quint64> tracer = procStatusNumber(procStatusLine(text, "TracerPid:"));
    if (!uid || !parent || !state || state->empty() || !tracer) {
        return ProcRead::Failed;
    }
    status.effectiveUid = quint32(*uid);
    status.parent = qint64(*parent);
    status.ended = state->front() == 'Z' || state->front() == 'X';
    status.tracedOrStopped = *tracer != 0 || state->front() == 't' || state->front() == 'T';
    return ProcRead::Read;
}

// The process's program, as far as it can be read.
PeerSocketHolder procProgramOf(int procFd, qint64 pid)
{
    PeerSocketHolder process { pid, std::nullopt, false };
    char relative[32];
    std::snprintf(relative, sizeof(relative), "%lld/exe", static_cast<long long>(pid));
    struct stat exeStat { };
    char exePath[4096] = {};
    const ssize_t exeLength = ::readlinkat(procFd, relative, exePath, sizeof(exePath) - 1);
    if (exeLength > 0 && ::fstatat(procFd, relative, &exeStat, 0) == 0) {
        QString path = QFile::decodeName(QByteArray(exePath, exeLength));
        const QString deleted = QStringLiteral(" (deleted)");
        if (path.endsWith(deleted)) {
            process.executableReplaced = true;
            path.chop(deleted.size());
        }
        process.executable
            = ExecutableIdentity { path, static_cast<quint64>(exeStat.st_dev), static_cast<quint64>(exeStat.st_ino) };
    }
    return process;
}

// One process of ours that holds sockets of the connections being checked.
struct ProcHolding {
    PeerSocketHolder holder;
    // Indexes of the connections whose socket it holds.
    QList<qsizetype> connections;
};

// What one process of the table tells about the sockets asked for.
struct ProcFinding {
    enum class Kind { Nothing, Holding, Hidden };
    Kind kind = Kind::Nothing;
    ProcHolding holding;
    // For a hidden process: its parent, 0 when unknown.
    qint64 parent = 0;
};

// Looks at process `pid` under the open /proc directory `procFd`. Nothing when it is not ours, has
// ended, or holds none of the sockets of `byInode`; hidden when it is ours and its descriptors cannot
// be listed, so that it may hold one unseen. Uses the *at calls, each relative to a directory already
// open, so that each lookup walks one path component rather than four, and allocates nothing per
// descriptor.
ProcFinding procFindingOf(int procFd, qint64 pid, quint32 uid, const QMultiHash<quint64, qsizetype>& byInode)
{
    static constexpr char SocketPrefix[] = "socket:[";
    static constexpr size_t SocketPrefixLength = sizeof(SocketPrefix) - 1;
    char relative[32];
    std::snprintf(relative, sizeof(relative), "%lld", static_cast<long long>(pid));
    // The directory's owner is the process's effective uid, as the "Uid:" line of its status gives it,
    // also once the process made itself non-dumpable (unlike the files inside, which then turn root's).
    // It is one stat where the status text would be built and read for every process of the system;
    // the status is read for the few processes that cannot be listed.
    struct stat processStat { };
    if (::fstatat(procFd, relative, &processStat, 0) != 0) {
        return { procGone(errno) ? ProcFinding::Kind::Nothing : ProcFinding::Kind::Hidden, {}, 0 };
    }
    if (processStat.st_uid != uid) {
        return {};
    }
    bool hidden = false;
    QList<qsizetype> held;
    std::snprintf(relative, sizeof(relative), "%lld/fd", static_cast<long long>(pid));
    const int fdDirFd = ::openat(procFd, relative, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdDirFd < 0) {
        if (procGone(errno)) {
            return {};
        }
        hidden = true;
    } else {
        bool gone = false;
        const bool listed = procEachEntry(fdDirFd, [&](const char* fdText) {
            if (fdText[0] < '0' || fdText[0] > '9') {
                return true;
            }
            char target[64];
            const ssize_t length = ::readlinkat(fdDirFd, fdText, target, sizeof(target) - 1);
            if (length < 0) {
                // A descriptor closed since the listing is simply not there; any other failure leaves
                // the rest of the table unknown.
                if (errno == ENOENT) {
                    return true;
                }
                gone = errno == ESRCH;
                hidden = !gone;
                return false;
            }
            if (length <= ssize_t(SocketPrefixLength) || memcmp(target, SocketPrefix, SocketPrefixLength) != 0
                || target[length - 1] != ']') {
                return true;
            }
            target[length] = '\0';
            char* inodeEnd = nullptr;
            const quint64 inode = std::strtoull(target + SocketPrefixLength, &inodeEnd, 10);
            if (inodeEnd != target + length - 1) {
                return true;
            }
            const auto wanted = byInode.equal_range(inode);
            for (auto it = wanted.first; it != wanted.second; ++it) {
                if (!held.contains(*it)) {
                    held.append(*it);
                }
            }
            // A process found holding every socket asked about has nothing more to tell: the rest of its
            // descriptors (a browser has hundreds) are not read.
            return held.size() < byInode.size();
        });
        if (!listed) {
            gone = procGone(errno);
            hidden = !gone;
        }
        ::close(fdDirFd);
        if (gone) {
            return {};
        }
    }
    // The first process of our pid namespace started everything in it, this program included: no
    // program of ours can become it after us, and some containers let no one look into it, root included.
    if (hidden && pid == 1) {
        return {};
    }
    if (hidden) {
        ProcStatus status;
        switch (procReadStatus(procFd, pid, status)) {
        case ProcRead::Gone:
            return {};
        case ProcRead::Failed:
            return { ProcFinding::Kind::Hidden, {}, 0 };
        case ProcRead::Read:
            // A zombie holds nothing; a process that took another uid meanwhile is not ours any more.
            if (status.ended || status.effectiveUid != uid) {
                return {};
            }
            return { ProcFinding::Kind::Hidden, {}, status.parent };
        }
    }
    if (held.isEmpty()) {
        return {};
    }
    ProcHolding holding { procProgramOf(procFd, pid), std::move(held) };
    // Read after the descriptors: a process stopped or traced while they were listed is seen so.
    ProcStatus status;
    switch (procReadStatus(procFd, pid, status)) {
    case ProcRead::Gone:
        return {};
    case ProcRead::Failed:
        // Unknown counts as held still: the check fails closed.
        holding.holder.tracedOrStopped = true;
        break;
    case ProcRead::Read:
        if (status.ended) {
            return {};
        }
        holding.holder.tracedOrStopped = status.tracedOrStopped;
        break;
    }
    return { ProcFinding::Kind::Holding, std::move(holding), 0 };
}

// The parents of a hidden process up from `parent`, each with its program. `known` keeps what was read
// for the other hidden processes of the same walk, which often share their parents.
QList<PeerSocketHolder> procAncestors(
    int procFd, qint64 child, qint64 parent, QHash<qint64, std::pair<PeerSocketHolder, qint64>>& known)
{
    QList<PeerSocketHolder> ancestors;
    QSet<qint64> seen { child };
    for (qint64 pid = parent; pid > 0 && ancestors.size() < ProcMaxAncestors && !seen.contains(pid);) {
        seen.insert(pid);
        auto entry = known.find(pid);
        if (entry == known.end()) {
            ProcStatus status;
            const ProcRead read = procReadStatus(procFd, pid, status);
            if (read == ProcRead::Gone) {
                break;
            }
            entry = known.insert(pid, { procProgramOf(procFd, pid), read == ProcRead::Read ? status.parent : 0 });
        }
        ancestors.append(entry->first);
        pid = entry->second;
    }
    return ancestors;
}

} // namespace

ProcPeerProcessResolver::ProcPeerProcessResolver(QString procRoot)
    : m_procRoot(std::move(procRoot))
{
}

PeerSocketHolder ProcPeerProcessResolver::programOf(qint64 pid) const
{
    const int procFd = ::open(QFile::encodeName(m_procRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0) {
        return { pid, std::nullopt, false };
    }
    PeerSocketHolder program = procProgramOf(procFd, pid);
    ::close(procFd);
    return program;
}

quint32 ProcPeerProcessResolver::currentUid() const
{
    return static_cast<quint32>(geteuid());
}

QList<ProcPeerProcessResolver::TcpRow> ProcPeerProcessResolver::parseTcpTable(const QByteArray& text)
{
    QList<TcpRow> rows;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl local remote st tx:rx tr:when retrnsmt uid timeout inode ...
        if (fields.size() < 10 || !fields[0].endsWith(':')) {
            continue;
        }
        const auto local = procEndpoint(fields[1]);
        const auto remote = procEndpoint(fields[2]);
        bool uidOk = false;
        bool inodeOk = false;
        const quint32 uid = fields[7].toUInt(&uidOk);
        const quint64 inode = fields[9].toULongLong(&inodeOk);
        if (!local || !remote || !uidOk || !inodeOk) {
            continue;
        }
        rows.append({ local->first, local->second, remote->first, remote->second, uid, inode });
    }
    return rows;
}

PeerSocketOwners ProcPeerProcessResolver::resolve(const SocketEndpoints& endpoints) const
{
    return resolveAll({ endpoints }).constFirst();
}

QList<PeerSocketOwners> ProcPeerProcessResolver::resolveAll(const QList<SocketEndpoints>& connections) const
{
    QList<PeerSocketOwners> owners(connections.size());
    // Connections by (peer port, our port), so that each row of the tables is compared with the few
    // connections it could be rather than with all of them.
    QMultiHash<quint32, qsizetype> byPorts;
    for (qsizetype i = 0; i < connections.size(); ++i) {
        byPorts.insert(quint32(connections[i].peerPort) << 16 | connections[i].localPort, i);
    }
    qsizetype found = 0;
    // The kernel is asked directly only on the real system; a test's /proc stands on its own.
    if (m_procRoot == u"/proc") {
        const int netlink = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
        if (netlink >= 0) {
            // The kernel answers at once; a second is a bound, not an expectation.
            const timeval bound { 1, 0 };
            ::setsockopt(netlink, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
            for (qsizetype i = 0; i < connections.size(); ++i) {
                if (const auto socket = procDiagnoseSocket(netlink, connections[i])) {
                    owners[i].socketUid = socket->first;
                    owners[i].socketInode = socket->second;
                    ++found;
                }
            }
            ::close(netlink);
        }
    }
    for (const char* table : { "/net/tcp", "/net/tcp6" }) {
        if (found == connections.size()) {
            break;
        }
        QFile file(m_procRoot + QLatin1String(table));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const TcpRow& row : parseTcpTable(file.readAll())) {
            if (row.inode == 0) {
                continue;
            }
            // The client's end: its local side is the peer, its remote side our listening end. Our own
            // end of the same connection has these the other way round and is never taken.
            const auto candidates = byPorts.equal_range(quint32(row.localPort) << 16 | row.remotePort);
            for (auto it = candidates.first; it != candidates.second; ++it) {
                const SocketEndpoints& endpoints = connections[*it];
                PeerSocketOwners& entry = owners[*it];
                if (!entry.socketUid && procSameAddress(row.localAddress, endpoints.peerAddress)
                    && procSameAddress(row.remoteAddress, endpoints.localAddress)) {
                    entry.socketUid = row.uid;
                    entry.socketInode = row.inode;
                    ++found;
                }
            }
        }
    }
    if (found > 0) {
        findHolders(owners);
    }
    return owners;
}

QSet<QByteArray> ProcPeerProcessResolver::heldPaths(const QSet<QByteArray>& paths) const
{
    QSet<QByteArray> held;
    if (paths.isEmpty()) {
        return held;
    }
    const int procFd = ::open(QFile::encodeName(m_procRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0) {
        return held;
    }
    std::vector<qint64> pids;
    procEachEntry(procFd, [&](const char* name) {
        char* end = nullptr;
        const qint64 pid = std::strtoll(name, &end, 10);
        if (name[0] >= '0' && name[0] <= '9' && *end == '\0') {
            pids.push_back(pid);
        }
        return true;
    });
    const quint32 uid = currentUid();
    // A link longer than every path asked for is passed over without being compared.
    qsizetype longest = 0;
    for (const QByteArray& path : paths) {
        longest = std::max(longest, path.size());
    }
    // Reading every descriptor link costs one system call each, tens of thousands on a busy desktop:
    // the processes are shared out among a few threads, which stop once every path was found.
    std::atomic<qsizetype> found { 0 };
    QMutex mutex;
    const auto walk = [&](size_t first, size_t step) {
        QSet<QByteArray> mine;
        for (size_t index = first; index < pids.size() && found.load() < paths.size(); index += step) {
            char relative[32];
            std::snprintf(relative, sizeof(relative), "%lld", static_cast<long long>(pids[index]));
            struct stat processStat { };
            if (::fstatat(procFd, relative, &processStat, 0) != 0 || processStat.st_uid != uid) {
                continue;
            }
            std::snprintf(relative, sizeof(relative), "%lld/fd", static_cast<long long>(pids[index]));
            const int fdDirFd = ::openat(procFd, relative, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fdDirFd < 0) {
                continue;
            }
            procEachEntry(fdDirFd, [&](const char* fdText) {
                char target[256];
                const ssize_t length = ::readlinkat(fdDirFd, fdText, target, sizeof(target));
                if (length > 0 && length <= longest) {
                    QByteArray link(target, length);
                    if (paths.contains(link) && !mine.contains(link)) {
                        const QMutexLocker lock(&mutex);
                        if (!held.contains(link)) {
                            held.insert(link);
                            ++found;
                        }
                        mine.insert(link);
                    }
                }
                return found.load() < paths.size();
            });
            ::close(fdDirFd);
        }
    };
    const size_t threads = std::clamp<size_t>(pids.size() / 64, 1, 4);
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) {
        helpers.emplace_back(walk, t, threads);
    }
    walk(0, threads);
    for (std::thread& helper : helpers) {
        helper.join();
    }
    ::close(procFd);
    return held;
}

void ProcPeerProcessResolver::findHolders(QList<PeerSocketOwners>& owners) const
{
    // Every connection is looked for in the same walk: the walk begins after the tables were read, so
    // each socket existed before any process was looked at, and every holder is seen. The walk cannot
    // stop at the first holder it finds: a process that handed its socket to a child running a
    // browser would then pass as the browser.
    QMultiHash<quint64, qsizetype> byInode;
    for (qsizetype i = 0; i < owners.size(); ++i) {
        if (owners[i].socketUid) {
            byInode.insert(owners[i].socketInode, i);
        }
    }
    const int procFd = ::open(QFile::encodeName(m_procRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0) {
        return;
    }
    std::vector<qint64> pids;
    const bool listed = procEachEntry(procFd, [&](const char* name) {
        char* end = nullptr;
        const qint64 pid = std::strtoll(name, &end, 10);
        if (name[0] >= '0' && name[0] <= '9' && *end == '\0') {
            pids.push_back(pid);
        }
        return true;
    });
    if (!listed) {
        // Processes not looked at may hold a socket too: no connection can be judged on this walk.
        ::close(procFd);
        return;
    }
    const quint32 uid = currentUid();
    QList<std::pair<qint64, qint64>> hidden;
    for (const qint64 pid : pids) {
        const ProcFinding finding = procFindingOf(procFd, pid, uid, byInode);
        if (finding.kind == ProcFinding::Kind::Holding) {
            for (const qsizetype index : finding.holding.connections) {
                owners[index].holders.append(finding.holding.holder);
            }
        } else if (finding.kind == ProcFinding::Kind::Hidden) {
            hidden.append({ pid, finding.parent });
        }
    }
    // A process whose descriptors cannot be read may hold any of the sockets: each connection is told
    // of all of them, with their parents, for the caller to judge.
    QHash<qint64, std::pair<PeerSocketHolder, qint64>> known;
    for (const auto& [pid, parent] : std::as_const(hidden)) {
        const PeerHiddenProcess process { pid, procAncestors(procFd, pid, parent, known) };
        for (PeerSocketOwners& entry : owners) {
            if (entry.socketUid) {
                entry.hidden.append(process);
            }
        }
    }
    ::close(procFd);
}

} // namespace quillmar::platform
