// Round trips on the encrypted bridge through the real server: loopback sockets, the head and origin
// checks, the /proc peer check and the connection handler with a 1 KiB stub answer. The browser is a
// program of its own (BridgeRoundTripBenchClient, the one program on this bench's allow-list), so the
// peer check walks the process table as it does for a browser. Prints each phase's figures next to
// its goal:
//   one connection, seal -> send -> reply -> open              p99 <= 1 ms
//   50 connections at 50 requests/s each (open loop)           p99 <= 2 ms
//   open to first reply with 300 more processes of our user    <= 50 ms
//
//   BridgeRoundTripBench [--quick]     (--quick: fewer requests and a shorter load phase)

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>

#include "app/BridgeProtocol/AppAuthExchange.h"
#include "app/BridgeProtocol/BrowserCommandRouter.h"
#include "app/BridgeProtocol/WebSocketHandler.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifierProtocol.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "core/Foundation/Clock.h"
#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"
#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"

using namespace quillmar;

namespace {

const QString BenchOrigin = QStringLiteral("chrome-extension://benchbenchbenchbenchbenchbenchbe");
const EncryptionKey2 BenchKey(AESKey(QByteArray(32, '\x42')));

// The bench's allow-list: the client program, by device and inode.
class BenchVerifier final : public PortVerifierProtocol {
public:
    explicit BenchVerifier(const QString& client)
    {
        struct stat info { };
        if (::stat(QFile::encodeName(client).constData(), &info) == 0) {
            m_device = info.st_dev;
            m_inode = info.st_ino;
        }
    }
    bool isValid(const QString& origin) override { return origin == BenchOrigin; }
    std::optional<QString> validatedBrowserName(const platform::ExecutableIdentity& running) override
    {
        if (running.inode != m_inode || running.device != m_device) {
            return std::nullopt;
        }
        return QStringLiteral("benchclient");
    }

private:
    quint64 m_device = 0;
    quint64 m_inode = 0;
};

class BenchExchange final : public AppAuthExchange {
public:
    bool recognises(const QByteArray& frame) const override { return frame.contains("\"app-auth-request\""); }
    QCoro::Task<Result> exchange(QByteArray, QString) override
    {
        co_return Result { QStringLiteral("{\"command\":\"app-auth-request\",\"status\":0}"), BenchKey };
    }
};

class BenchRouter final : public BrowserCommandRouter {
public:
    std::unique_ptr<WebSocketRequestHandler> makeHandler(BrowserCommand, const QString&) override
    {
        class Stub final : public WebSocketRequestHandler {
        public:
            QCoro::Task<std::optional<QByteArray>> handle(QByteArray) override
            {
                co_return QByteArray("{\"stub\":\"") + QByteArray(1024 - 11, 'x') + "\"}";
            }
        };
        return std::make_unique<Stub>();
    }
};

quint16 benchFreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Runs the client while this process's event loop serves it; its output line, or nothing.
QByteArray runClient(const QString& client, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(client, arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return process.readAllStandardOutput().trimmed();
}

void report(const QByteArray& line, const char* goal)
{
    std::printf("%-90s goal: %s\n", line.isEmpty() ? "(no figures: the client failed)" : line.constData(), goal);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const bool quick = application.arguments().contains(QStringLiteral("--quick"));
    const QString client = QCoreApplication::applicationDirPath() + QStringLiteral("/BridgeRoundTripBenchClient");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false");

    auto exchange = std::make_shared<BenchExchange>();
    auto router = std::make_shared<BenchRouter>();
    const quint16 port = benchFreePort();
    WebSocketServer server(
        port, std::make_unique<platform::QtLocalWebSocketServer>(), std::make_shared<BenchVerifier>(client),
        std::make_shared<PeerVerification>(std::make_shared<platform::ProcPeerProcessResolver>()),
        [exchange, router](const QString& browser, quint16 peerPort) {
            return std::make_shared<WebSocketHandler>(browser, peerPort, exchange, router);
        },
        Clock::system());
    server.start();
    if (!server.isListening()) {
        std::fprintf(stderr, "cannot listen on %u\n", port);
        return 1;
    }
    const QString portText = QString::number(port);

    report(runClient(
               client, { portText, QStringLiteral("single"), quick ? QStringLiteral("500") : QStringLiteral("5000") }),
        "p99 <= 1000 us");
    report(runClient(client,
               { portText, QStringLiteral("load"), QStringLiteral("50"), QStringLiteral("50"),
                   quick ? QStringLiteral("3") : QStringLiteral("20") }),
        "p99 <= 2000 us");

    // 300 more processes of our user for the peer check to walk past.
    std::vector<std::unique_ptr<QProcess>> sleepers;
    for (int i = 0; i < 300; ++i) {
        sleepers.push_back(std::make_unique<QProcess>());
        sleepers.back()->start(QStringLiteral("sleep"), { QStringLiteral("600") });
    }
    for (auto& sleeper : sleepers) {
        sleeper->waitForStarted();
    }
    report(
        runClient(client, { portText, QStringLiteral("accept"), quick ? QStringLiteral("20") : QStringLiteral("100") }),
        "p99 <= 50000 us, 300 extra processes");
    for (auto& sleeper : sleepers) {
        sleeper->kill();
        sleeper->waitForFinished();
    }
    return 0;
}
