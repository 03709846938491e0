#pragma once

#include <QList>
#include <QSet>

#include "platform/PeerProcess/PeerProcessResolver.h"

namespace quillmar::platform {

// The resolver over /proc: the client end's row of /proc/net/tcp or tcp6 gives the socket's owner and
// inode, the fd links of our user's processes give its holders, /proc/<pid>/exe their programs. Our
// processes whose fd links cannot be read are reported as hidden, with the parents that the "PPid:"
// lines of /proc/<pid>/status lead to.
class ProcPeerProcessResolver final : public PeerProcessResolver {
public:
    // One row of /proc/net/tcp{,6}.
    struct TcpRow {
        QHostAddress localAddress;
        quint16 localPort = 0;
        QHostAddress remoteAddress;
        quint16 remotePort = 0;
        quint32 uid = 0;
        quint64 inode = 0;
    };

    // `procRoot` is "/proc" except in tests.
    explicit ProcPeerProcessResolver(QString procRoot = QStringLiteral("/proc"));

    PeerSocketOwners resolve(const SocketEndpoints& endpoints) const override;
    // One reading of the TCP tables and one walk over our user's processes for all of `connections`.
    QList<PeerSocketOwners> resolveAll(const QList<SocketEndpoints>& connections) const override;
    quint32 currentUid() const override;

    // The program of process `pid` from its "exe" link (and whether that file was replaced since the
    // process started); no program when the link cannot be read.
    PeerSocketHolder programOf(qint64 pid) const;

    // Which of `paths` (as descriptor links show them: "/dev/video0") a process of our user holds open.
    // One walk over our processes, which ends once every path was found; processes whose descriptors
    // cannot be listed are passed over. Blocking: call it off the GUI thread.
    QSet<QByteArray> heldPaths(const QSet<QByteArray>& paths) const;

    // The rows of a /proc/net/tcp or tcp6 text; malformed lines are skipped.
    static QList<TcpRow> parseTcpTable(const QByteArray& text);

private:
    // Fills `holders` of every entry of `owners` that has a socket, from one walk over the processes.
    void findHolders(QList<PeerSocketOwners>& owners) const;

    QString m_procRoot;
};

} // namespace quillmar::platform
