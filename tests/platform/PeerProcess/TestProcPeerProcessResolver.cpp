#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"

using namespace quillmar::platform;

namespace {

// Both ends of one loopback connection 127.0.0.1:35727 <- 127.0.0.1:50123, as the kernel lists them,
// plus a listening socket and a line that is not a row.
const QByteArray ProcTcpFixture
    = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:8B8F 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 41001 1 0 100 0 0 10 "
      "0\n"
      "   1: 0100007F:8B8F 0100007F:C3CB 01 00000000:00000000 00:00000000 00000000  1000        0 41002 1 0 20 4 30 10 "
      "-1\n"
      "   2: 0100007F:C3CB 0100007F:8B8F 01 00000000:00000000 00:00000000 00000000  1001        0 41003 1 0 20 4 30 10 "
      "-1\n"
      "   3: garbage\n";

const QByteArray ProcTcp6Fixture = "  sl  local_address                         remote_address                        "
                                   "st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
                                   "   0: 00000000000000000000000001000000:C3CB 00000000000000000000000001000000:8B8F "
                                   "01 00000000:00000000 00:00000000 00000000  1000        0 52001 1 0 20 4 30 10 -1\n";

// A /proc/<pid>/status as the kernel writes it, as far as the resolver reads it. `state` is its letter.
bool writeStatus(const QDir& root, qint64 pid, qint64 parent, char state = 'S', quint32 uid = geteuid())
{
    QFile status(root.filePath(QStringLiteral("%1/status").arg(pid)));
    if (!status.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray ids = QByteArray::number(uid);
    status.write("Name:\tprocess\nUmask:\t0022\nState:\t" + QByteArray(1, state) + " (state)\nTgid:\t"
        + QByteArray::number(pid) + "\nPid:\t" + QByteArray::number(pid) + "\nPPid:\t" + QByteArray::number(parent)
        + "\nTracerPid:\t0\nUid:\t" + ids + '\t' + ids + '\t' + ids + '\t' + ids + "\nGid:\t0\t0\t0\t0\n");
    return true;
}

} // namespace

class TestProcPeerProcessResolver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesRowsOfBothTables()
    {
        const QList<ProcPeerProcessResolver::TcpRow> rows = ProcPeerProcessResolver::parseTcpTable(ProcTcpFixture);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].localAddress, QHostAddress(QStringLiteral("127.0.0.1")));
        QCOMPARE(rows[2].localPort, quint16(50123));
        QCOMPARE(rows[2].remotePort, quint16(35727));
        QCOMPARE(rows[2].uid, quint32(1001));
        QCOMPARE(rows[2].inode, quint64(41003));

        const QList<ProcPeerProcessResolver::TcpRow> rows6 = ProcPeerProcessResolver::parseTcpTable(ProcTcp6Fixture);
        QCOMPARE(rows6.size(), 1);
        QCOMPARE(rows6[0].localAddress, QHostAddress::LocalHostIPv6);
        QCOMPARE(rows6[0].inode, quint64(52001));
    }

    void takesTheClientEndNeverOurs()
    {
        // A fake /proc whose only table is the fixture: the client's row is the one owned by 1001.
        QTemporaryDir proc;
        QDir().mkpath(proc.path() + QStringLiteral("/net"));
        QFile table(proc.path() + QStringLiteral("/net/tcp"));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(ProcTcpFixture);
        table.close();
        const ProcPeerProcessResolver resolver(proc.path());
        const PeerSocketOwners owners = resolver.resolve(
            { QHostAddress(QStringLiteral("127.0.0.1")), 35727, QHostAddress(QStringLiteral("127.0.0.1")), 50123 });
        QCOMPARE(owners.socketUid, std::optional<quint32>(1001));
        QCOMPARE(owners.socketInode, quint64(41003));
        QVERIFY(owners.holders.isEmpty());
        QVERIFY(!resolver.resolve({ QHostAddress::LocalHost, 35727, QHostAddress::LocalHost, 50124 }).socketUid);
    }

    void findsThisProcessBehindARealConnection_data()
    {
        QTest::addColumn<QHostAddress>("address");
        QTest::newRow("127.0.0.1") << QHostAddress(QHostAddress::LocalHost);
        QTest::newRow("::1") << QHostAddress(QHostAddress::LocalHostIPv6);
    }

    void findsThisProcessBehindARealConnection()
    {
        QFETCH(QHostAddress, address);
        QTcpServer server;
        if (!server.listen(address, 0)) {
            QSKIP("No such loopback address here");
        }
        QTcpSocket client;
        client.connectToHost(address, server.serverPort());
        QVERIFY(client.waitForConnected(5000));
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket* accepted = server.nextPendingConnection();

        const ProcPeerProcessResolver resolver;
        const PeerSocketOwners owners = resolver.resolve(
            { accepted->localAddress(), accepted->localPort(), accepted->peerAddress(), accepted->peerPort() });
        QCOMPARE(owners.socketUid, std::optional<quint32>(geteuid()));
        QCOMPARE(owners.holders.size(), 1);
        QCOMPARE(owners.holders.first().pid, qint64(getpid()));
        QVERIFY(owners.holders.first().executable);
        struct stat self { };
        QCOMPARE(::stat("/proc/self/exe", &self), 0);
        QCOMPARE(owners.holders.first().executable->inode, quint64(self.st_ino));
        QCOMPARE(owners.holders.first().executable->path, QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    }
    // One reading for several connections: each gets its own socket and holder, in order, and one
    // that does not exist gets nothing.
    void resolvesSeveralConnectionsAtOnce()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        QList<SocketEndpoints> connections;
        for (int i = 0; i < 3; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(QHostAddress::LocalHost, server.serverPort());
            QVERIFY(clients.back()->waitForConnected(5000));
            QVERIFY(server.waitForNewConnection(5000));
            QTcpSocket* accepted = server.nextPendingConnection();
            connections.append(
                { accepted->localAddress(), accepted->localPort(), accepted->peerAddress(), accepted->peerPort() });
        }
        connections.insert(1, { QHostAddress::LocalHost, server.serverPort(), QHostAddress::LocalHost, 1 });

        const QList<PeerSocketOwners> owners = ProcPeerProcessResolver().resolveAll(connections);
        QCOMPARE(owners.size(), 4);
        QVERIFY(!owners[1].socketUid);
        QVERIFY(owners[1].holders.isEmpty());
        QSet<quint64> inodes;
        for (const qsizetype i : { 0, 2, 3 }) {
            QCOMPARE(owners[i].socketUid, std::optional<quint32>(geteuid()));
            QCOMPARE(owners[i].holders.size(), 1);
            QCOMPARE(owners[i].holders.first().pid, qint64(getpid()));
            inodes.insert(owners[i].socketInode);
        }
        QCOMPARE(inodes.size(), 3);
        // The client's end as the kernel's table lists it, never the server's end of the connection.
        QFile table(QStringLiteral("/proc/net/tcp"));
        QVERIFY(table.open(QIODevice::ReadOnly));
        std::optional<quint64> clientEnd;
        for (const ProcPeerProcessResolver::TcpRow& row : ProcPeerProcessResolver::parseTcpTable(table.readAll())) {
            if (row.localPort == connections[0].peerPort && row.remotePort == connections[0].localPort) {
                clientEnd = row.inode;
            }
        }
        QCOMPARE(clientEnd, std::optional<quint64>(owners[0].socketInode));
        // The same as asking for each alone.
        QCOMPARE(ProcPeerProcessResolver().resolve(connections[2]).socketInode, owners[2].socketInode);
    }
    // Among many processes of the user every holder of each socket is found, wherever it stands in the
    // list, including a process that holds both sockets asked about; processes that hold other
    // sockets are passed over.
    void everyHolderIsFoundAmongManyProcesses()
    {
        QTemporaryDir proc;
        QDir root(proc.path());
        QVERIFY(root.mkpath(QStringLiteral("net")));
        QFile table(root.filePath(QStringLiteral("net/tcp")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        const QByteArray uid = ' ' + QByteArray::number(geteuid()) + ' ';
        // The fixture's client end (50123, inode 41003), and a second client on 50124 (inode 41004).
        table.write(QByteArray(ProcTcpFixture).replace(" 1001 ", uid)
            + "   4: 0100007F:C3CC 0100007F:8B8F 01 00000000:00000000 00:00000000 00000000" + uid
            + "       0 41004 1 0 20 4 30 10 -1\n");
        table.close();
        const QString program = QCoreApplication::applicationFilePath();
        const QSet<qint64> firstHolders { 7, 151, 299 };
        const QSet<qint64> secondHolders { 151, 152 };
        const auto link = [&](const QString& target, qint64 pid, const QString& name) {
            return QFile::link(target, root.filePath(QStringLiteral("%1/%2").arg(pid).arg(name)));
        };
        for (qint64 pid = 1; pid <= 300; ++pid) {
            QVERIFY(root.mkpath(QStringLiteral("%1/fd").arg(pid)));
            QVERIFY(link(QStringLiteral("pipe:[99]"), pid, QStringLiteral("fd/0")));
            QVERIFY(link(QStringLiteral("socket:[41002]"), pid, QStringLiteral("fd/2")));
            if (firstHolders.contains(pid)) {
                QVERIFY(link(QStringLiteral("socket:[41003]"), pid, QStringLiteral("fd/3")));
            }
            if (secondHolders.contains(pid)) {
                QVERIFY(link(QStringLiteral("socket:[41004]"), pid, QStringLiteral("fd/4")));
            }
            QVERIFY(link(program, pid, QStringLiteral("exe")));
            QVERIFY(writeStatus(root, pid, 1));
        }
        const QHostAddress loopback(QStringLiteral("127.0.0.1"));
        const QList<PeerSocketOwners> owners
            = ProcPeerProcessResolver(proc.path())
                  .resolveAll({ { loopback, 35727, loopback, 50123 }, { loopback, 35727, loopback, 50124 } });
        QCOMPARE(owners.size(), 2);
        QCOMPARE(owners[0].socketInode, quint64(41003));
        QCOMPARE(owners[1].socketInode, quint64(41004));
        for (const auto& [entry, expected] : { std::pair { owners[0], firstHolders }, { owners[1], secondHolders } }) {
            QSet<qint64> found;
            for (const PeerSocketHolder& holder : entry.holders) {
                found.insert(holder.pid);
                QVERIFY(holder.executable);
                QCOMPARE(holder.executable->path, program);
            }
            QCOMPARE(entry.holders.size(), expected.size());
            QCOMPARE(found, expected);
        }
    }

    // A process of ours whose descriptors cannot be listed is reported with its parents, nearest first,
    // whatever it holds; one that ended, or a zombie, is not. (Under root every real descriptor table can
    // be read, so an "fd" that is a plain file stands for one that cannot.)
    void unlistableProcessesAreReportedWithTheirParents()
    {
        QTemporaryDir proc;
        QDir root(proc.path());
        QVERIFY(root.mkpath(QStringLiteral("net")));
        QFile table(root.filePath(QStringLiteral("net/tcp")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        const QByteArray uid = ' ' + QByteArray::number(geteuid()) + ' ';
        table.write(QByteArray(ProcTcpFixture).replace(" 1001 ", uid));
        table.close();
        const QString browser = QCoreApplication::applicationFilePath();
        const auto process = [&](qint64 pid, qint64 parent, bool listable, const QString& program, char state = 'S') {
            QVERIFY(root.mkpath(QString::number(pid)));
            if (listable) {
                QVERIFY(root.mkpath(QStringLiteral("%1/fd").arg(pid)));
            } else {
                QFile file(root.filePath(QStringLiteral("%1/fd").arg(pid)));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
            if (!program.isEmpty()) {
                QVERIFY(QFile::link(program, root.filePath(QStringLiteral("%1/exe").arg(pid))));
            }
            QVERIFY(writeStatus(root, pid, parent, state));
        };
        process(1, 0, true, QStringLiteral("/bin/sh"));
        process(10, 1, true, browser); // the browser, holding the client's socket
        QVERIFY(QFile::link(QStringLiteral("socket:[41003]"), root.filePath(QStringLiteral("10/fd/7"))));
        process(11, 10, false, {}); // its sandboxed helper, whose program cannot be read either
        process(12, 11, false, {}); // a helper of that helper
        process(20, 1, false, QStringLiteral("/bin/sh")); // someone else's hidden process
        process(21, 10, false, {}, 'Z'); // a zombie: nothing left to hold
        process(22, 10, false, {});
        QVERIFY(QFile::remove(root.filePath(QStringLiteral("22/status")))); // ended while looked at

        const QHostAddress loopback(QStringLiteral("127.0.0.1"));
        const PeerSocketOwners owners
            = ProcPeerProcessResolver(proc.path()).resolve({ loopback, 35727, loopback, 50123 });
        QCOMPARE(owners.holders.size(), 1);
        QCOMPARE(owners.holders.first().pid, qint64(10));
        QHash<qint64, QList<std::pair<qint64, QString>>> hidden;
        for (const PeerHiddenProcess& entry : owners.hidden) {
            QList<std::pair<qint64, QString>> parents;
            for (const PeerSocketHolder& ancestor : entry.ancestors) {
                parents.append({ ancestor.pid, ancestor.executable ? ancestor.executable->path : QString() });
            }
            hidden.insert(entry.pid, parents);
        }
        using Chain = QList<std::pair<qint64, QString>>;
        const QString shell = QStringLiteral("/bin/sh");
        QCOMPARE(hidden.size(), 3);
        QCOMPARE(hidden.value(11), (Chain { { 10, browser }, { 1, shell } }));
        QCOMPARE(hidden.value(12), (Chain { { 11, QString() }, { 10, browser }, { 1, shell } }));
        QCOMPARE(hidden.value(20), (Chain { { 1, shell } }));
    }
};

QTEST_GUILESS_MAIN(TestProcPeerProcessResolver)
#include "TestProcPeerProcessResolver.moc"
