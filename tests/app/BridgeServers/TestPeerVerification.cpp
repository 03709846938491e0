#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifierProtocol.h"
#include "base/LogStore.h"
#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using namespace quillmar::platform;

namespace {

// The client end of 127.0.0.1:35727 <- 127.0.0.1:50123 as /proc/net/tcp lists it, inode 41003, owned
// by `uid`.
QByteArray verificationTcpTable(quint32 uid)
{
    return "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
           "   0: 0100007F:C3CB 0100007F:8B8F 01 00000000:00000000 00:00000000 00000000  "
        + QByteArray::number(uid) + "        0 41003 1 0 20 4 30 10 -1\n";
}

const SocketEndpoints VerificationClient { QHostAddress::LocalHost, 35727, QHostAddress::LocalHost, 50123 };

// Accepts this test's own executable, which the fixture's browser runs.
class PeerCheckSelfVerifier final : public PortVerifierProtocol {
public:
    bool isValid(const QString&) override { return true; }
    std::optional<QString> validatedBrowserName(const ExecutableIdentity& running) override
    {
        struct stat self { };
        ::stat(QFile::encodeName(QCoreApplication::applicationFilePath()).constData(), &self);
        return running.device == quint64(self.st_dev) && running.inode == quint64(self.st_ino)
            ? std::optional<QString>(QStringLiteral("testbrowser"))
            : std::nullopt;
    }
};

// One process of a fixture /proc. `listable` false gives it an "fd" that cannot be opened as a
// directory, as a non-dumpable process's is to us (under root every real one can be read).
struct FixtureProcess {
    qint64 pid = 0;
    qint64 parent = 1;
    QString program;
    bool listable = true;
    bool holdsTheClient = false;
    char state = 'S';
    qint64 tracer = 0;
};

bool writeFixtureProcess(const QDir& root, const FixtureProcess& process)
{
    const QString pid = QString::number(process.pid);
    if (!root.mkpath(pid)) {
        return false;
    }
    if (process.listable) {
        if (!root.mkpath(pid + QStringLiteral("/fd"))
            || !QFile::link(QStringLiteral("pipe:[99]"), root.filePath(pid + QStringLiteral("/fd/0")))) {
            return false;
        }
        if (process.holdsTheClient
            && !QFile::link(QStringLiteral("socket:[41003]"), root.filePath(pid + QStringLiteral("/fd/7")))) {
            return false;
        }
    } else {
        QFile fd(root.filePath(pid + QStringLiteral("/fd")));
        if (!fd.open(QIODevice::WriteOnly)) {
            return false;
        }
    }
    if (!process.program.isEmpty() && !QFile::link(process.program, root.filePath(pid + QStringLiteral("/exe")))) {
        return false;
    }
    QFile status(root.filePath(pid + QStringLiteral("/status")));
    if (!status.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray uid = QByteArray::number(geteuid());
    status.write("Name:\tprocess\nUmask:\t0022\nState:\t" + QByteArray(1, process.state) + " (state)\nTgid:\t"
        + pid.toLatin1() + "\nPid:\t" + pid.toLatin1() + "\nPPid:\t" + QByteArray::number(process.parent)
        + "\nTracerPid:\t" + QByteArray::number(process.tracer) + "\nUid:\t" + uid + '\t' + uid + '\t' + uid + '\t'
        + uid + "\nGid:\t0\t0\t0\t0\n");
    return true;
}

} // namespace

Q_DECLARE_METATYPE(QList<FixtureProcess>)

// The peer check over a /proc as the kernel lays it out: which processes it reads, which it passes
// over, and which holders it refuses.
class TestPeerVerification : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { LogStore::shared().clear(); }

    void holdersOfTheClient_data()
    {
        QTest::addColumn<QList<FixtureProcess>>("processes");
        QTest::addColumn<bool>("served");
        QTest::addColumn<QString>("refusal"); // the failed step's log line
        const QString browser = QCoreApplication::applicationFilePath();
        const QString shell = QStringLiteral("/bin/sh");
        const QString traced
            = QStringLiteral("%1 (pid 10) is traced or stopped: %2").arg(browser, VerificationClient.text());
        // An agent of the session that made itself non-dumpable, as ssh-agent and gpg-agent do: it
        // started from the shell, not the browser.
        const FixtureProcess agent { 20, 2, {}, false };
        QTest::newRow("browser beside an unreadable agent")
            << QList<FixtureProcess> { { 10, 2, browser, true, true }, agent } << true << QString();
        QTest::newRow("browser traced") << QList<FixtureProcess> { { 10, 2, browser, true, true, 'S', 30 },
            { 30, 2, shell } } << false << traced;
        QTest::newRow("browser held at its exec")
            << QList<FixtureProcess> { { 10, 2, browser, true, true, 't', 30 }, { 30, 2, shell } } << false << traced;
        QTest::newRow("browser stopped") << QList<FixtureProcess> { { 10, 2, browser, true, true, 'T' } } << false
                                         << traced;
        QTest::newRow("a readable unlisted holder beside the browser")
            << QList<FixtureProcess> { { 10, 2, browser, true, true }, { 30, 2, shell, true, true }, agent } << false
            << QString();
    }

    void holdersOfTheClient()
    {
        QFETCH(QList<FixtureProcess>, processes);
        QFETCH(bool, served);
        QFETCH(QString, refusal);
        QTemporaryDir proc;
        QDir root(proc.path());
        QVERIFY(root.mkpath(QStringLiteral("net")));
        QFile table(root.filePath(QStringLiteral("net/tcp")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(verificationTcpTable(geteuid()));
        table.close();
        QVERIFY(writeFixtureProcess(root, { 1, 0, QStringLiteral("/bin/sh") }));
        QVERIFY(writeFixtureProcess(root, { 2, 1, QStringLiteral("/bin/sh") }));
        for (const FixtureProcess& process : processes) {
            QVERIFY(writeFixtureProcess(root, process));
        }
        PeerCheckSelfVerifier verifier;
        const std::optional<VerifiedPeer> peer
            = PeerVerification(std::make_shared<ProcPeerProcessResolver>(proc.path()))
                  .verify(VerificationClient, verifier);
        QCOMPARE(peer.has_value(), served);
        const QStringList errors = test::logLines(u"WebSocket", LogLevel::Error);
        if (served) {
            QCOMPARE(peer->pid, qint64(10));
            QCOMPARE(peer->name, QStringLiteral("testbrowser"));
            QCOMPARE(errors, QStringList());
            // One line for the connection, whatever else the check logs.
            QCOMPARE(test::logLines(u"WebSocket", LogLevel::Info).filter(u"passed over"),
                QStringList {
                    VerificationClient.text() + u": passed over 1 processes whose open files can't be listed" });
        } else if (!refusal.isEmpty()) {
            QCOMPARE(errors, QStringList { refusal });
        }
    }
};

QTEST_GUILESS_MAIN(TestPeerVerification)
#include "TestPeerVerification.moc"
