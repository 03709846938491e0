#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QNetworkInterface>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include "app/BridgeProtocol/AppAuthExchange.h"
#include "app/BridgeProtocol/BrowserCommandRouter.h"
#include "app/BridgeProtocol/WebSocketHandler.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifierProtocol.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "base/LogStore.h"
#include "core/Crypto/AesCipher.h"
#include "core/Crypto/GCMObject.h"
#include "core/Foundation/Clock.h"
#include "platform/LocalWebSocket/LocalWebSocketServer.h"
#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"
#include "platform/PeerProcess/linux/ProcPeerProcessResolver.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using namespace quillmar::platform;

namespace {

const QString GoodOrigin = QStringLiteral("chrome-extension://abcdefghijklmnopabcdefghijklmnop");
const EncryptionKey2 HostileSessionKey(AESKey(QByteArray(32, '\x33')));

// Accepts the good origin and, as the only allowed program, this test's own executable, or another one
// in its place.
class SelfVerifier final : public PortVerifierProtocol {
public:
    SelfVerifier()
    {
        struct stat self { };
        ::stat("/proc/self/exe", &self);
        m_allowed = { quint64(self.st_dev), quint64(self.st_ino) };
    }
    bool isValid(const QString& origin) override { return origin == GoodOrigin; }
    std::optional<QString> validatedBrowserName(const ExecutableIdentity& running) override
    {
        const QMutexLocker lock(&m_mutex);
        return std::pair { running.device, running.inode } == m_allowed
            ? std::optional<QString>(QStringLiteral("testbrowser"))
            : std::nullopt;
    }
    void allowInstead(const QString& program)
    {
        struct stat info { };
        ::stat(QFile::encodeName(program).constData(), &info);
        const QMutexLocker lock(&m_mutex);
        m_allowed = { quint64(info.st_dev), quint64(info.st_ino) };
    }

private:
    QMutex m_mutex;
    std::pair<quint64, quint64> m_allowed;
};

class HostileExchange final : public AppAuthExchange {
public:
    int exchanges = 0;
    bool recognises(const QByteArray& frame) const override
    {
        const QJsonObject object = QJsonDocument::fromJson(frame).object();
        return object.value(u"command").toString() == u"app-auth-request" && object.value(u"publicKey").isString();
    }
    QCoro::Task<Result> exchange(QByteArray, QString) override
    {
        ++exchanges;
        co_return Result { QStringLiteral("{\"command\":\"app-auth-request\",\"status\":0}"), HostileSessionKey };
    }
};

class CountingRouter final : public BrowserCommandRouter {
public:
    int calls = 0;
    std::unique_ptr<WebSocketRequestHandler> makeHandler(BrowserCommand, const QString&) override
    {
        class Echo final : public WebSocketRequestHandler {
        public:
            explicit Echo(int& calls)
                : m_calls(calls)
            {
            }
            QCoro::Task<std::optional<QByteArray>> handle(QByteArray data) override
            {
                ++m_calls;
                co_return data;
            }

        private:
            int& m_calls;
        };
        return std::make_unique<Echo>(calls);
    }
};

QByteArray hostileHead(const QByteArray& path, const QByteArray& origin)
{
    QByteArray head = "GET " + path
        + " HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    if (!origin.isEmpty()) {
        head += "Origin: " + origin + "\r\n";
    }
    return head + "\r\n";
}

// A masked client text frame of a short message.
QByteArray maskedTextFrame(const QByteArray& payload)
{
    QByteArray frame;
    frame.append(char(0x81));
    if (payload.size() < 126) {
        frame.append(char(0x80 | payload.size()));
    } else {
        frame.append(char(0x80 | 126));
        frame.append(char(payload.size() >> 8));
        frame.append(char(payload.size() & 0xff));
    }
    const char mask[4] = { 1, 2, 3, 4 };
    frame.append(mask, 4);
    for (qsizetype i = 0; i < payload.size(); ++i) {
        frame.append(char(payload[i] ^ mask[i % 4]));
    }
    return frame;
}

// The payload of the first unmasked server text frame in `bytes` after the HTTP answer, if whole.
std::optional<QByteArray> firstServerFrame(const QByteArray& bytes)
{
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return std::nullopt;
    }
    const QByteArray frame = bytes.mid(headEnd + 4);
    if (frame.size() < 2) {
        return std::nullopt;
    }
    qsizetype length = quint8(frame[1]) & 0x7f;
    qsizetype offset = 2;
    if (length == 126) {
        if (frame.size() < 4) {
            return std::nullopt;
        }
        length = (qsizetype(quint8(frame[2])) << 8) | quint8(frame[3]);
        offset = 4;
    }
    if (frame.size() < offset + length) {
        return std::nullopt;
    }
    return frame.mid(offset, length);
}

// Opens a TCP connection from `sourcePort` as a plain socket and sends `bytes`.
std::unique_ptr<QTcpSocket> rawClient(
    const QHostAddress& address, quint16 port, const QByteArray& bytes, quint16 sourcePort = 0)
{
    auto client = std::make_unique<QTcpSocket>();
    if (sourcePort != 0 && !client->bind(address, sourcePort, QAbstractSocket::DontShareAddress)) {
        return nullptr;
    }
    client->connectToHost(address, port);
    if (!client->waitForConnected(5000)) {
        return nullptr;
    }
    client->write(bytes);
    return client;
}

// Everything the server sends until it closes the connection.
QByteArray readUntilClosed(QTcpSocket& client)
{
    QByteArray received;
    QObject::connect(&client, &QTcpSocket::readyRead, &client, [&] { received += client.readAll(); });
    if (client.state() == QAbstractSocket::ConnectedState) {
        QSignalSpy closed(&client, &QTcpSocket::disconnected);
        if (!closed.wait(8000)) {
            return "<still open>";
        }
    }
    received += client.readAll();
    return received;
}

// This whole process acts as `uid` (and the same gid) while it lives; glibc applies the change to
// every thread, the peer check's among them. Nothing when none is given.
class EffectiveUser {
public:
    explicit EffectiveUser(std::optional<quint32> uid)
        : m_changed(uid && ::setresgid(gid_t(-1), *uid, gid_t(-1)) == 0 && ::setresuid(uid_t(-1), *uid, uid_t(-1)) == 0)
    {
    }
    ~EffectiveUser()
    {
        if (m_changed) {
            (void)::setresuid(uid_t(-1), 0, uid_t(-1));
            (void)::setresgid(gid_t(-1), 0, gid_t(-1));
            // Changing the effective uid made the process non-dumpable.
            ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        }
    }
    EffectiveUser(const EffectiveUser&) = delete;
    EffectiveUser& operator=(const EffectiveUser&) = delete;

private:
    bool m_changed;
};

int openFileCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot).size());
}

// What becomes of the allowed program that holds a copy of a hidden program's socket.
enum class Decoy {
    RunsThroughout,
    GoneBeforeTheFirstText,
    StoppedAtExec,
};

} // namespace

class TestHostileClients : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WebSocketServer> m_server;
    std::shared_ptr<SelfVerifier> m_verifier;
    QtLocalWebSocketServer* m_local = nullptr;
    std::shared_ptr<HostileExchange> m_exchange;
    std::shared_ptr<CountingRouter> m_router;
    QList<std::shared_ptr<WebSocketHandler>> m_handlers;
    quint16 m_port = 0;
    // The well-behaved client every row must leave untouched.
    std::unique_ptr<QWebSocket> m_good;

    QString sealedRequest(const QByteArray& payload, const EncryptionKey2& key)
    {
        const Nonce nonce = makeNonce(16);
        const QByteArray sealed = AesCipher::sealGcm(aesKeyBytes(key), nonce.rawValue(), payload, {});
        return QString::fromUtf8(QJsonDocument(
            QJsonObject { { QStringLiteral("command"), QStringLiteral("get-vault-object") },
                { QStringLiteral("senderId"), QStringLiteral("good") },
                { QStringLiteral("data"),
                    QJsonObject { { QStringLiteral("encryptedData"), QString::fromLatin1(sealed.toBase64()) },
                        { QStringLiteral("nonce"), QString::fromLatin1(nonce.rawValue().toBase64()) } } } })
                                     .toJson(QJsonDocument::Compact));
    }

    std::unique_ptr<QWebSocket> openGood()
    {
        auto client = std::make_unique<QWebSocket>(GoodOrigin);
        QSignalSpy opened(client.get(), &QWebSocket::connected);
        client->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(m_port)));
        if (!opened.wait(5000)) {
            return nullptr;
        }
        return client;
    }

    // Sends `text` and returns the next text the client receives.
    static QString ask(QWebSocket& client, const QString& text)
    {
        QSignalSpy received(&client, &QWebSocket::textMessageReceived);
        client.sendTextMessage(text);
        if (!received.wait(5000)) {
            return QStringLiteral("<no answer>");
        }
        return received.first().first().toString();
    }

    static int statusOf(const QString& reply)
    {
        return QJsonDocument::fromJson(reply.toUtf8()).object().value(u"status").toInt(-999);
    }

    // A program that made itself non-dumpable connects, starts an allowed program (`sleep`) that
    // inherits the socket, asks for the upgrade and then sends one text itself: the allowed program is
    // the only holder anyone can see. `decoy` says what becomes of that program. The check must run as
    // a user without the right to look into other processes, as a real user's application does: under
    // root the whole process takes another effective uid meanwhile. The answer: the upgrade ('0'
    // closed without a byte, '1' upgraded, '2' anything else), then the text ('0' closed without an
    // answer, '1' answered, '2' anything else, '-' not sent); "S-" when this system lets no child be
    // traced.
    QByteArray runBehindDecoy(Decoy decoy)
    {
        const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
        if (sleep.isEmpty()) {
            return "no sleep";
        }
        m_verifier->allowInstead(sleep);
        const bool root = geteuid() == 0;
        const EffectiveUser nobody(root ? std::optional<quint32>(65534) : std::nullopt);
        const QByteArray head = hostileHead("/", GoodOrigin.toUtf8());
        const QByteArray text = maskedTextFrame("{\"command\":\"get-vault-object\"}");
        const std::string sleepPath = QFile::encodeName(sleep).toStdString();
        const quint16 port = m_port;
        int report[2];
        if (::pipe2(report, O_NONBLOCK | O_CLOEXEC) != 0) {
            return "no pipe";
        }
        const pid_t program = fork();
        if (program == 0) {
            // Only async-signal-safe calls from here: the test process has threads.
            const auto finish = [&](const char* code) {
                (void)::write(report[1], code, 2);
                _exit(0);
            };
            if (root && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)) {
                finish("33");
            }
            ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0); // inherited across exec
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
                finish("44");
            }
            // The child's end of this pipe closes when its exec succeeds.
            int started[2];
            if (::pipe2(started, O_CLOEXEC) != 0) {
                finish("55");
            }
            const pid_t child = fork();
            if (child == 0) {
                // Stopped by the kernel right after the exec, before the program's first instruction.
                if (decoy == Decoy::StoppedAtExec && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
                    _exit(126);
                }
                // Longer than any wait here: it goes only when killed.
                const char* argv[] = { sleepPath.c_str(), "600", nullptr };
                ::execv(sleepPath.c_str(), const_cast<char**>(argv));
                _exit(127);
            }
            ::close(started[1]);
            if (decoy == Decoy::StoppedAtExec) {
                int status = 0;
                if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
                    finish("S-");
                }
            } else {
                char ignored = 0;
                (void)::read(started[0], &ignored, 1);
            }
            const auto endDecoy = [&] {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
            };
            if (::write(fd, head.constData(), size_t(head.size())) != head.size()) {
                endDecoy();
                finish("66");
            }
            const timeval bound { 10, 0 };
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
            // The whole answer to the request, up to its blank line.
            char answer[1024] = {};
            size_t length = 0;
            ssize_t got = 0;
            while (length < sizeof(answer) && !::memmem(answer, length, "\r\n\r\n", 4)) {
                got = ::read(fd, answer + length, sizeof(answer) - length);
                if (got <= 0) {
                    break;
                }
                length += size_t(got);
            }
            if (length == 0) {
                endDecoy();
                finish(got == 0 ? "0-" : "2-");
            }
            if (length < 12 || memcmp(answer, "HTTP/1.1 101", 12) != 0 || !::memmem(answer, length, "\r\n\r\n", 4)) {
                endDecoy();
                finish("2-");
            }
            if (decoy == Decoy::GoneBeforeTheFirstText) {
                endDecoy();
            }
            if (::write(fd, text.constData(), size_t(text.size())) != text.size()) {
                endDecoy();
                finish("16");
            }
            char reply[1];
            got = ::read(fd, reply, 1);
            const bool closed = got == 0 || (got < 0 && errno == ECONNRESET);
            endDecoy();
            // A server text frame starts with 0x81.
            finish(closed ? "10" : got == 1 && quint8(reply[0]) == 0x81 ? "11" : "12");
        }
        ::close(report[1]);
        if (program < 0) {
            ::close(report[0]);
            return "no fork";
        }
        QByteArray code;
        // Once the program has written its code and gone, the read finds the end of the pipe.
        const auto collect = [&] {
            char buffer[2];
            const ssize_t got = ::read(report[0], buffer, sizeof(buffer));
            if (got > 0) {
                code.append(buffer, got);
            }
            return got == 0;
        };
        const bool ended = QTest::qWaitFor(collect, 30000);
        ::close(report[0]);
        if (!ended) {
            ::kill(program, SIGKILL);
        }
        ::waitpid(program, nullptr, 0);
        return code;
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_exchange = std::make_shared<HostileExchange>();
        m_router = std::make_shared<CountingRouter>();
        m_handlers.clear();
        // The application's own time limits: a shorter one fails connections whenever a loaded machine
        // holds this thread back that long between the accept and the head, or the peer check and the
        // upgrade.
        auto local = std::make_unique<QtLocalWebSocketServer>();
        m_local = local.get();
        m_port = test::freeLocalPort();
        m_server = std::make_unique<WebSocketServer>(
            m_port, std::move(local), m_verifier = std::make_shared<SelfVerifier>(),
            std::make_shared<PeerVerification>(std::make_shared<ProcPeerProcessResolver>()),
            [this](const QString& browser, quint16 port, const platform::ExecutableIdentity&) {
                m_handlers.append(std::make_shared<WebSocketHandler>(browser, port, m_exchange, m_router));
                return m_handlers.last();
            },
            Clock::system());
        m_server->start();
        QVERIFY(m_server->isListening());
        m_good = openGood();
        QVERIFY(m_good);
        QTRY_COMPARE(m_server->connections().size(), 1);
        QCOMPARE(statusOf(ask(*m_good, QStringLiteral("{\"command\":\"app-auth-request\",\"publicKey\":\"k\"}"))), 0);
        QCOMPARE(statusOf(ask(*m_good, sealedRequest("{\"n\":1}", HostileSessionKey))), 0);
    }

    void cleanup()
    {
        // Whatever the row did, the good client's connection, key and calls are as they were.
        if (m_good && m_server) {
            QCOMPARE(m_exchange->exchanges, 1);
            QCOMPARE(m_router->calls, 1);
            QVERIFY(m_handlers.first()->encryptionKey());
            QCOMPARE(aesKeyBytes(*m_handlers.first()->encryptionKey()), aesKeyBytes(HostileSessionKey));
            QVERIFY(m_good->isValid());
            QCOMPARE(statusOf(ask(*m_good, sealedRequest("{\"n\":2}", HostileSessionKey))), 0);
        }
        m_good.reset();
        m_server.reset();
    }

    void rawRequests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer"); // empty: closed without a byte
        QTest::newRow("no Origin") << hostileHead("/", {}) << QByteArray("HTTP/1.1 403 ");
        QTest::newRow("wrong Origin") << hostileHead("/", "chrome-extension://evil") << QByteArray("HTTP/1.1 401 ");
        QTest::newRow("path other than /") << hostileHead("/x", GoodOrigin.toUtf8()) << QByteArray("HTTP/1.1 404 ");
        QTest::newRow("head over 8 KiB") << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a')) << QByteArray();
    }

    void rawRequests()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        auto client = rawClient(QHostAddress::LocalHost, m_port, request);
        QVERIFY(client);
        const QByteArray received = readUntilClosed(*client);
        if (answer.isEmpty()) {
            QCOMPARE(received, QByteArray());
        } else {
            QVERIFY2(received.startsWith(answer), received.constData());
        }
        QCOMPARE(m_server->connections().size(), 1);
    }

    // On a server of its own, whose time limit for the head is short enough to wait for.
    void headNotCompleteInTimeIsClosedWithoutAnAnswer()
    {
        auto local = std::make_unique<QtLocalWebSocketServer>(300);
        const quint16 port = test::freeLocalPort();
        WebSocketServer server(
            port, std::move(local), m_verifier,
            std::make_shared<PeerVerification>(std::make_shared<ProcPeerProcessResolver>()),
            [](const QString&, quint16, const platform::ExecutableIdentity&) { return nullptr; }, Clock::system());
        server.start();
        QVERIFY(server.isListening());
        auto client = rawClient(QHostAddress::LocalHost, port, "GET / HTTP/1.1\r\n");
        QVERIFY(client);
        QCOMPARE(readUntilClosed(*client), QByteArray());
        QVERIFY(server.connections().isEmpty());
    }

    void nonLoopbackAddressIsRefused()
    {
        std::optional<QHostAddress> outside;
        for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
            if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol) {
                outside = address;
            }
        }
        if (!outside) {
            QSKIP("This host has no address besides loopback");
        }
        QTcpSocket client;
        client.connectToHost(*outside, m_port);
        QVERIFY(!client.waitForConnected(3000));
    }

    void otherUserIsDroppedBeforeTheUpgrade()
    {
        if (geteuid() != 0) {
            QSKIP("Dropping to another user needs root");
        }
        const QByteArray head = hostileHead("/", GoodOrigin.toUtf8());
        const quint16 port = m_port;
        // The child reports through a pipe rather than its exit status, which Qt's own child handling may take.
        int report[2];
        QCOMPARE(::pipe2(report, O_NONBLOCK), 0);
        const pid_t child = fork();
        if (child == 0) {
            const auto finish = [&](char code) {
                (void)::write(report[1], &code, 1);
                _exit(0);
            };
            if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) {
                finish('3');
            }
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
                finish('4');
            }
            if (::write(fd, head.constData(), size_t(head.size())) != head.size()) {
                finish('5');
            }
            char buffer[256];
            const ssize_t got = ::read(fd, buffer, sizeof(buffer));
            finish(got == 0 ? '0' : '6'); // '0': closed with nothing sent back
        }
        QVERIFY(child > 0);
        ::close(report[1]);
        char code = 0;
        bool reported = false;
        // QTRY evaluates its condition once more after it held: the read must happen only once.
        QTRY_VERIFY_WITH_TIMEOUT(reported || (reported = ::read(report[0], &code, 1) == 1), 10000);
        ::close(report[0]);
        ::waitpid(child, nullptr, 0);
        QCOMPARE(code, '0');
        QVERIFY(test::logLines(u"WebSocket", LogLevel::Error).contains(QStringLiteral("Browser signature not valid.")));
        QCOMPARE(m_server->connections().size(), 1);
    }

    // The limit the README states: the allowed program's copy of the socket vouches for the program
    // behind it, which no check of ours can see. Kept as is on purpose: the bridge serves it.
    void nonDumpableProgramBehindAnAllowedChildIsServedAsTheReadmeStates()
    {
        QCOMPARE(runBehindDecoy(Decoy::RunsThroughout), QByteArray("11"));
        QCOMPARE(
            test::logLines(u"WebSocket", LogLevel::Error).count(QStringLiteral("Browser signature not valid.")), 0);
        QTRY_COMPARE(m_server->connections().size(), 1);
    }

    // A decoy that held the socket for the handshake only: the first text finds no holder.
    void decoyGoneBeforeTheFirstTextIsClosedWithoutAnAnswer()
    {
        QCOMPARE(runBehindDecoy(Decoy::GoneBeforeTheFirstText), QByteArray("10"));
        const QStringList lines = test::logLines(u"WebSocket", LogLevel::Error);
        QVERIFY2(lines.contains(QStringLiteral("Browser signature not valid.")), qPrintable(lines.join(u'\n')));
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                     [](const QString& line) { return line.startsWith(u"Failed to get PID: "); }),
            qPrintable(lines.join(u'\n')));
        QTRY_COMPARE(m_server->connections().size(), 1);
    }

    // A decoy kept stopped at its exec under the program's trace runs none of the allowed program.
    void decoyStoppedAtExecUnderATracerIsRefused()
    {
        const QByteArray code = runBehindDecoy(Decoy::StoppedAtExec);
        if (code == "S-") {
            QSKIP("This system lets no child be traced");
        }
        QCOMPARE(code, QByteArray("0-"));
        const QStringList lines = test::logLines(u"WebSocket", LogLevel::Error);
        QVERIFY2(lines.contains(QStringLiteral("Browser signature not valid.")), qPrintable(lines.join(u'\n')));
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                     [](const QString& line) { return line.contains(u" is traced or stopped: "); }),
            qPrintable(lines.join(u'\n')));
        QCOMPARE(m_server->connections().size(), 1);
    }

    // A program of ours that made itself non-dumpable, as ssh-agent and gpg-agent do, and has nothing
    // to do with the connection: the browser is served, and the program is named at debug level.
    void nonDumpableSleeperLeavesTheBrowserServed()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("com.quillmar.quillmarGo.WebSocket.debug=true"));
        const auto quiet = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        const bool root = geteuid() == 0;
        const EffectiveUser nobody(root ? std::optional<quint32>(65534) : std::nullopt);
        // The sleeper lives until the test closes its end of this pipe.
        int alive[2];
        QCOMPARE(::pipe2(alive, O_CLOEXEC), 0);
        int ready[2];
        QCOMPARE(::pipe2(ready, O_CLOEXEC), 0);
        const pid_t sleeper = fork();
        if (sleeper == 0) {
            if (root && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)) {
                _exit(3);
            }
            ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
            ::close(alive[1]);
            ::close(ready[0]);
            ::close(ready[1]);
            char ignored = 0;
            (void)::read(alive[0], &ignored, 1);
            _exit(0);
        }
        QVERIFY(sleeper > 0);
        ::close(alive[0]);
        ::close(ready[1]);
        const auto endSleeper = qScopeGuard([&] {
            ::close(alive[1]);
            ::waitpid(sleeper, nullptr, 0);
        });
        // The sleeper closed its copy of `ready`: it is non-dumpable from here on.
        char ignored = 0;
        QCOMPARE(::read(ready[0], &ignored, 1), ssize_t(0));
        ::close(ready[0]);

        auto client = openGood();
        QVERIFY(client);
        QCOMPARE(statusOf(ask(*client, QStringLiteral("{\"command\":\"get-vault-object\"}"))), -64);
        QTRY_COMPARE(m_server->connections().size(), 2);
        QVERIFY(test::logLines(u"WebSocket", LogLevel::Debug)
                    .contains(QStringLiteral("Can't list the open files of pid %1; passed over").arg(sleeper)));
        QVERIFY(
            !test::logLines(u"WebSocket", LogLevel::Error).contains(QStringLiteral("Browser signature not valid.")));
    }

    void unlistedProgramIsDroppedBeforeTheUpgrade()
    {
        QProcess bash;
        bash.start(QStringLiteral("/bin/bash"),
            { QStringLiteral("-c"),
                QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; printf '%2' >&3; cat <&3 | wc -c")
                    .arg(m_port)
                    .arg(QString::fromUtf8(hostileHead("/", GoodOrigin.toUtf8()))
                             .replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n"))) });
        QTRY_VERIFY_WITH_TIMEOUT(bash.state() == QProcess::NotRunning, 10000);
        QCOMPARE(bash.readAllStandardOutput().trimmed(), QByteArray("0"));
        QVERIFY(test::logLines(u"WebSocket", LogLevel::Error).contains(QStringLiteral("Browser signature not valid.")));
        QCOMPARE(m_server->connections().size(), 1);
    }

    void oversizedMessagesClose1009_data()
    {
        QTest::addColumn<quint64>("frameSize");
        QTest::newRow("frame over 1 MiB") << quint64(2 * 1024 * 1024);
        QTest::newRow("fragmented message over 1 MiB") << quint64(64 * 1024);
    }

    void oversizedMessagesClose1009()
    {
        QFETCH(quint64, frameSize);
        auto client = openGood();
        QVERIFY(client);
        QSignalSpy closed(client.get(), &QWebSocket::disconnected);
        client->setOutgoingFrameSize(frameSize);
        client->sendTextMessage(QString(int(LocalWebSocketServer::MessageLimit) + 1, u'x'));
        QVERIFY(closed.wait(10000));
        QCOMPARE(client->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
        QTRY_COMPARE(m_server->connections().size(), 1);
    }

    // A client that writes a frame over the limit in one go is still sending when the server closes:
    // it must get to read the close code and a clean end, not a reset in the middle of its write.
    void oversizedFrameSentInOneWriteSeesTheCloseCode()
    {
        struct Outcome {
            ssize_t sent = -1;
            int closeCode = -1;
            bool cleanEnd = false;
            QByteArray error;
        };
        const QByteArray head = hostileHead("/", GoodOrigin.toUtf8());
        const quint64 payloadSize = 2 * 1024 * 1024;
        QByteArray frame("\x81\xff", 2); // a final text frame, masked, with a 64-bit length
        for (int shift = 56; shift >= 0; shift -= 8) {
            frame.append(char((payloadSize >> shift) & 0xff));
        }
        frame.append("\x01\x02\x03\x04", 4);
        frame.append(QByteArray(qsizetype(payloadSize), 'x'));
        const quint16 port = m_port;
        Outcome outcome;
        std::atomic<bool> done = false;
        // Blocking calls, as a browser's network thread makes them, on a thread of their own.
        std::thread client([&] {
            const auto fail = [&](const char* step) {
                outcome.error = QByteArray(step) + ": " + strerror(errno);
                done = true;
            };
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const timeval bound { 10, 0 };
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof(bound));
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
                || ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) != head.size()) {
                fail("connect");
                ::close(fd);
                return;
            }
            QByteArray received;
            char buffer[4096];
            while (!received.contains("\r\n\r\n")) {
                const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
                if (got <= 0) {
                    fail("upgrade");
                    ::close(fd);
                    return;
                }
                received.append(buffer, got);
            }
            received.remove(0, received.indexOf("\r\n\r\n") + 4);
            outcome.sent = ::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL);
            if (outcome.sent < 0) {
                outcome.error = QByteArray("send: ") + strerror(errno);
            }
            ssize_t got = 0;
            while ((got = ::recv(fd, buffer, sizeof(buffer), 0)) > 0) {
                received.append(buffer, got);
            }
            if (got < 0) {
                outcome.error = QByteArray("receive: ") + strerror(errno);
            }
            outcome.cleanEnd = got == 0;
            // The first frame: a close (0x88) whose payload starts with the code.
            if (received.size() >= 4 && quint8(received[0]) == 0x88) {
                outcome.closeCode = quint8(received[2]) << 8 | quint8(received[3]);
            }
            ::close(fd);
            done = true;
        });
        // The client's own time-outs bound it; it is waited for whatever happens here.
        const auto joinClient = qScopeGuard([&] { client.join(); });
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QCOMPARE(outcome.error, QByteArray());
        QCOMPARE(outcome.sent, ssize_t(frame.size()));
        QCOMPARE(outcome.closeCode, int(QWebSocketProtocol::CloseCodeTooMuchData));
        QVERIFY(outcome.cleanEnd);
        QTRY_COMPARE(m_server->connections().size(), 1);
    }

    void binaryFrameIsIgnored()
    {
        auto client = openGood();
        QVERIFY(client);
        client->sendBinaryMessage("{\"command\":\"app-auth-request\",\"publicKey\":\"k\"}");
        QCOMPARE(statusOf(ask(*client, QStringLiteral("{\"command\":\"get-vault-object\"}"))), -64);
        QVERIFY(client->isValid());
        QCOMPARE(m_server->connections().size(), 2);
    }

    void badRequests_data()
    {
        QTest::addColumn<bool>("keyed");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("keys"); // of the error envelope
        const QStringList bare { QStringLiteral("data"), QStringLiteral("status") };
        QTest::newRow("malformed JSON") << false << QStringLiteral("{\"command\":") << -64 << bare;
        QTest::newRow("malformed JSON after a key") << true << QStringLiteral("{\"command\":") << -61 << bare;
        QTest::newRow("senderId a number after a key")
            << true << QStringLiteral("{\"command\":\"list-vault-objects\",\"senderId\":42}") << -61 << bare;
        QTest::newRow("wrong key") << true << sealedRequest("{}", EncryptionKey2(AESKey(QByteArray(32, 'w')))) << -1
                                   << QStringList { QStringLiteral("command"), QStringLiteral("data"),
                                          QStringLiteral("senderId"), QStringLiteral("status") };
    }

    void badRequests()
    {
        QFETCH(bool, keyed);
        QFETCH(QString, frame);
        QFETCH(int, status);
        QFETCH(QStringList, keys);
        auto client = openGood();
        QVERIFY(client);
        if (keyed) {
            QCOMPARE(
                statusOf(ask(*client, QStringLiteral("{\"command\":\"app-auth-request\",\"publicKey\":\"k\"}"))), 0);
            --m_exchange->exchanges; // this row's own exchange, not the good client's
        }
        const QJsonObject envelope = QJsonDocument::fromJson(ask(*client, frame).toUtf8()).object();
        QCOMPARE(envelope.value(u"status").toInt(-999), status);
        QCOMPARE(envelope.keys(), keys);
        QVERIFY(client->isValid());
    }

    void sameSourcePortOnBothLoopbackAddresses()
    {
        if (!QTcpServer().listen(QHostAddress::LocalHostIPv6, 0)) {
            QSKIP("No ::1 here");
        }
        const QByteArray head = hostileHead("/", GoodOrigin.toUtf8());
        std::unique_ptr<QTcpSocket> v4;
        std::unique_ptr<QTcpSocket> v6;
        for (int attempt = 0; attempt < 20 && !(v4 && v6); ++attempt) {
            const quint16 source = test::freeLocalPort();
            v4 = rawClient(QHostAddress::LocalHost, m_port, head, source);
            v6 = v4 ? rawClient(QHostAddress::LocalHostIPv6, m_port, head, source) : nullptr;
        }
        QVERIFY(v4 && v6);
        QCOMPARE(v4->localPort(), v6->localPort());
        QTRY_COMPARE(m_server->connections().size(), 3);

        QByteArray v4Bytes;
        QByteArray v6Bytes;
        connect(v4.get(), &QTcpSocket::readyRead, this, [&] { v4Bytes += v4->readAll(); });
        connect(v6.get(), &QTcpSocket::readyRead, this, [&] { v6Bytes += v6->readAll(); });
        v4Bytes += v4->readAll();
        v6Bytes += v6->readAll();
        QTRY_VERIFY(v4Bytes.startsWith("HTTP/1.1 101") && v6Bytes.startsWith("HTTP/1.1 101"));
        v4->write(maskedTextFrame("{\"command\":\"from-v4\"}"));
        QTRY_VERIFY(firstServerFrame(v4Bytes));
        v6->write(maskedTextFrame("{\"command\":\"from-v6\"}"));
        QTRY_VERIFY(firstServerFrame(v6Bytes));
        QVERIFY(firstServerFrame(v4Bytes)->contains("from-v4"));
        QVERIFY(firstServerFrame(v6Bytes)->contains("from-v6"));
        QVERIFY(!v4Bytes.contains("from-v6"));
        QVERIFY(!v6Bytes.contains("from-v4"));
    }

    void thousandConnectionsOpenedAndDropped()
    {
        const int filesBefore = openFileCount();
        for (int batch = 0; batch < 10; ++batch) {
            std::vector<std::unique_ptr<QWebSocket>> clients;
            for (int i = 0; i < 100; ++i) {
                clients.push_back(std::make_unique<QWebSocket>(GoodOrigin));
                clients.back()->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(m_port)));
            }
            QTRY_COMPARE_WITH_TIMEOUT(m_server->connections().size(), 101, 30000);
            for (auto& client : clients) {
                client->abort();
            }
            clients.clear();
            QTRY_COMPARE_WITH_TIMEOUT(m_server->connections().size(), 1, 30000);
        }
        QTRY_COMPARE(m_local->pendingCount(), 0);
        QTRY_COMPARE(m_local->openCount(), 1);
        // The last peer checks may still be reading the process table after their clients are gone.
        QTRY_COMPARE_WITH_TIMEOUT(openFileCount(), filesBefore, 30000);
        auto next = openGood();
        QVERIFY(next);
        QCOMPARE(statusOf(ask(*next, QStringLiteral("{\"command\":\"get-vault-object\"}"))), -64);
    }
};

QTEST_GUILESS_MAIN(TestHostileClients)
#include "TestHostileClients.moc"
