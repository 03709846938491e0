#include <algorithm>

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include "app/BridgeProtocol/UserStatusBroadcast.h"
#include "app/BridgeProtocol/WebSocketError.h"
#include "app/BridgeProtocol/WebSocketHandlerProtocolV3.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifierProtocol.h"
#include "app/BridgeServers/WebSocketServer.h"
#include "base/LogStore.h"
#include "core/Crypto/GCMObject.h"
#include "core/Networking/APIError.h"
#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"
#include "platform/LocalWebSocket/memory/MemoryLocalWebSocketServer.h"
#include "platform/PeerProcess/memory/MemoryPeerProcessResolver.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogLines.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace quillmar::platform;
using namespace std::chrono_literals;

namespace {

class AllowingVerifier final : public PortVerifierProtocol {
public:
    bool isValid(const QString& origin) override { return origin == u"good"; }
    std::optional<QString> validatedBrowserName(const ExecutableIdentity& running) override
    {
        return running.path == u"/usr/lib/firefox/firefox" ? std::optional<QString>(QStringLiteral("firefox"))
                                                           : std::nullopt;
    }
};

// Replies with its own text, fails on demand, and can hold a reply until released.
class ScriptedHandler final : public WebSocketHandlerProtocolV3 {
public:
    std::optional<EncryptionKey2> key;
    std::function<void()> fail;
    QSignalSpy* gate = nullptr;
    QObject releaser;
    int calls = 0;
    int closings = 0;

    QCoro::Task<QStringList> handle(QString text) override
    {
        ++calls;
        if (text == u"hold") {
            auto released = qCoro(&releaser, &QObject::objectNameChanged);
            co_await released;
        }
        if (fail) {
            fail();
        }
        co_return QStringList { QStringLiteral("reply to ") + text };
    }
    std::optional<EncryptionKey2> encryptionKey() const override { return key; }
    void connectionClosed() override { ++closings; }
};

LocalHttpRequestHead bridgeHead(const QString& origin, QHostAddress address, quint16 peerPort)
{
    LocalHttpRequestHead head;
    head.method = "GET";
    head.path = QStringLiteral("/");
    if (!origin.isEmpty()) {
        head.headers.insert(QStringLiteral("origin"), origin);
    }
    head.headers.insert(QStringLiteral("cookie"), QStringLiteral("secret-cookie"));
    head.endpoints = { address, 35727, std::move(address), peerPort };
    return head;
}

} // namespace

class TestWebSocketServer : public QObject {
    Q_OBJECT

private:
    test::ManualClock m_clock;
    std::shared_ptr<MemoryPeerProcessResolver> m_resolver;
    MemoryLocalWebSocketServer* m_local = nullptr;
    std::unique_ptr<WebSocketServer> m_server;
    QList<std::shared_ptr<ScriptedHandler>> m_handlers;

    MemoryLocalWebSocketServer::ClientResult connect(
        const QString& origin, quint16 peerPort, QHostAddress address = QHostAddress::LocalHost)
    {
        return test::await(m_local->connectClient(bridgeHead(origin, std::move(address), peerPort)));
    }

    // Moves time to the check after the upgrade and waits until every connection was judged.
    void checkAgain()
    {
        m_clock.advance(WebSocketServer::RecheckDelay);
        QTRY_VERIFY(std::all_of(m_server->connections().cbegin(), m_server->connections().cend(),
            [](const WebSocketServer::Connection& connection) { return connection.confirmed; }));
    }

    // Sends one broadcast of each protocol: sealed for keyed connections, and as plain text.
    void broadcastBoth()
    {
        m_server->broadcast(
            UserStatusBroadcast({ { QStringLiteral("u1"), QStringLiteral("a@b.c"), QStringLiteral("A"), true } }));
        m_server->broadcastText(QStringLiteral(R"({"command":"credentials-updated","data":{"urls":[]}})"));
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_handlers.clear();
        m_resolver = std::make_shared<MemoryPeerProcessResolver>(1000);
        auto local = std::make_unique<MemoryLocalWebSocketServer>();
        m_local = local.get();
        m_server = std::make_unique<WebSocketServer>(
            35727, std::move(local), std::make_shared<AllowingVerifier>(),
            std::make_shared<PeerVerification>(m_resolver),
            [this](const QString&, quint16, const platform::ExecutableIdentity&) {
                auto handler = std::make_shared<ScriptedHandler>();
                m_handlers.append(handler);
                return handler;
            },
            m_clock);
    }

    void cleanup() { m_server.reset(); }

    void takenPortIsRetriedWithGrowingDelays()
    {
        m_local->failNextListens(3, QStringLiteral("The bound address is already in use"));
        m_server->start();
        QVERIFY(!m_server->isListening());
        m_clock.advance(999ms);
        QVERIFY(!m_server->isListening());
        m_clock.advance(1ms + 2000ms); // second failure after 1 s, third after 2 s more
        QVERIFY(!m_server->isListening());
        m_clock.advance(4000ms);
        QVERIFY(m_server->isListening());
        QCOMPARE(m_local->listenPort(), quint16(35727));
        const QStringList lines = test::logLines(u"WebSocket", LogLevel::Error);
        QCOMPARE(
            lines.count(QStringLiteral("Unable to start server on port 35727: The bound address is already in use")),
            6);
    }

    // A port another program holds before the start: the log names the socket layer's reason, and the
    // server takes the port once it is free.
    void aHeldPortIsLoggedWithItsReason()
    {
        const quint16 port = test::freeLocalPort();
        auto holder = std::make_unique<QTcpServer>();
        QVERIFY(holder->listen(QHostAddress::LocalHost, port));
        WebSocketServer server(
            port, std::make_unique<platform::QtLocalWebSocketServer>(), std::make_shared<AllowingVerifier>(),
            std::make_shared<PeerVerification>(m_resolver),
            [](const QString&, quint16, const platform::ExecutableIdentity&) {
                return std::make_shared<ScriptedHandler>();
            },
            m_clock);

        server.start();
        QVERIFY(!server.isListening());
        const QStringList lines = test::logLines(u"WebSocket", LogLevel::Error);
        QVERIFY2(
            lines.contains(
                QStringLiteral("Unable to start server on port %1: The bound address is already in use").arg(port)),
            qPrintable(lines.join(u'\n')));
        holder.reset();
        m_clock.advance(WebSocketServer::FirstRetryDelay);
        QVERIFY(server.isListening());
    }

    void headerCheck_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<std::optional<int>>("status");
        QTest::newRow("no origin") << QString() << std::optional<int>(403);
        QTest::newRow("rejected origin") << QStringLiteral("evil") << std::optional<int>(401);
        QTest::newRow("accepted origin") << QStringLiteral("good") << std::optional<int>();
    }

    void headerCheck()
    {
        QFETCH(QString, origin);
        QFETCH(std::optional<int>, status);
        m_resolver->setProgram(50000, 7, { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 });
        QCOMPARE(connect(origin, 50000).refusedStatus, status);
        if (!status) {
            QVERIFY(test::logLines(u"WebSocket", LogLevel::Info)
                        .contains(QStringLiteral("Get process path from pid 7: /usr/lib/firefox/firefox")));
        }
        // The header map is never logged, only its names.
        for (const QString& line : test::logLines(u"WebSocket")) {
            QVERIFY2(!line.contains(u"secret-cookie"), qPrintable(line));
        }
    }

    void refusedPeersAreDroppedAndLogged_data()
    {
        QTest::addColumn<PeerSocketOwners>("owners");
        // The line of the step that refused; none where the verifier (a stand-in here) refused.
        QTest::addColumn<QString>("reason");
        const ExecutableIdentity firefox { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 };
        const QString connection = QStringLiteral("127.0.0.1:35727 <- 127.0.0.1:50000");
        QTest::newRow("no socket row") << PeerSocketOwners {} << "Failed to get PID: " + connection;
        QTest::newRow("other user") << PeerSocketOwners { 65534, 9, { PeerSocketHolder { 7, firefox, false } } }
                                    << "Peer belongs to another user (uid 65534): " + connection;
        QTest::newRow("no holder") << PeerSocketOwners { 1000, 9, {} } << "Failed to get PID: " + connection;
        QTest::newRow("holder's program unreadable")
            << PeerSocketOwners { 1000, 9, { PeerSocketHolder { 7, std::nullopt, false } } }
            << "Can't get running application of " + connection + ", pid: 7";
        QTest::newRow("unlisted program") << PeerSocketOwners { 1000, 9,
            { PeerSocketHolder { 7, ExecutableIdentity { QStringLiteral("/tmp/evil"), 1, 3 }, false } } }
                                          << QString();
        QTest::newRow("one of two holders unlisted") << PeerSocketOwners { 1000, 9,
            { PeerSocketHolder { 7, firefox, false },
                PeerSocketHolder { 8, ExecutableIdentity { QStringLiteral("/tmp/evil"), 1, 3 }, false } } }
                                                     << QString();
        QTest::newRow("browser updated while running")
            << PeerSocketOwners { 1000, 9, { PeerSocketHolder { 7, firefox, true } } }
            << "/usr/lib/firefox/firefox was replaced while it ran (pid 7); restart it to connect: " + connection;
        // Held at its exec under a tracer, it runs none of the browser while its tracer talks.
        QTest::newRow("browser traced or stopped")
            << PeerSocketOwners { 1000, 9, { PeerSocketHolder { 7, firefox, false, true } } }
            << "/usr/lib/firefox/firefox (pid 7) is traced or stopped: " + connection;
    }

    void refusedPeersAreDroppedAndLogged()
    {
        QFETCH(PeerSocketOwners, owners);
        QFETCH(QString, reason);
        m_resolver->setOwners(50000, owners);
        const auto result = connect(QStringLiteral("good"), 50000);
        QVERIFY(result.dropped);
        QVERIFY(m_server->connections().isEmpty());
        const QStringList errors = test::logLines(u"WebSocket", LogLevel::Error);
        QVERIFY2(reason.isEmpty() || errors.contains(reason), qPrintable(errors.join(u'\n')));
        QVERIFY(errors.contains(QStringLiteral("Browser signature not valid.")));
    }

    // Processes of ours that cannot be looked into (agents make themselves non-dumpable) neither serve
    // nor refuse anyone, whoever started them. Where most are out of sight (a user namespace) a line for
    // each on every check would bury the log: a connection gets one line with their count, and each is
    // named only for whoever turned on debug output.
    void unreadableProcessesArePassedOver_data()
    {
        QTest::addColumn<bool>("debugWanted");
        QTest::newRow("default output") << false;
        QTest::newRow("debug output turned on") << true;
    }
    void unreadableProcessesArePassedOver()
    {
        QFETCH(bool, debugWanted);
        if (debugWanted) {
            QLoggingCategory::setFilterRules(QStringLiteral("com.quillmar.quillmarGo.WebSocket.debug=true"));
        }
        const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        const ExecutableIdentity firefox { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 };
        const ExecutableIdentity shell { QStringLiteral("/usr/bin/bash"), 1, 4 };
        const QList<PeerHiddenProcess> hidden { { 9, { PeerSocketHolder { 3, shell, false } } },
            { 11, { PeerSocketHolder { 7, firefox, false } } }, { 12, {} } };
        m_resolver->setOwners(50000, { 1000, 9, { PeerSocketHolder { 7, firefox, false } }, hidden });
        m_resolver->setOwners(50001, { 1000, 9, { PeerSocketHolder { 7, firefox, false } }, hidden });
        QPointer<MemoryLocalWebSocketConnection> first = connect(QStringLiteral("good"), 50000).connection;
        QVERIFY(first);
        QVERIFY(connect(QStringLiteral("good"), 50001).connection);
        // Both checks after the upgrade, the timed one and the first text's, pass over the same processes.
        checkAgain();
        first->receive(QStringLiteral("one"));
        QTRY_COMPARE(first->sentTexts(), QStringList { QStringLiteral("reply to one") });
        QCOMPARE(m_server->connections().size(), 2);
        QCOMPARE(test::logLines(u"WebSocket", LogLevel::Error), QStringList());

        QStringList counted;
        for (const QString& line : test::logLines(u"WebSocket", LogLevel::Info)) {
            if (line.contains(u"passed over")) {
                counted.append(line);
            }
        }
        QCOMPARE(counted,
            (QStringList {
                QStringLiteral("127.0.0.1:35727 <- 127.0.0.1:50000: passed over 3 processes whose open files can't be "
                               "listed"),
                QStringLiteral("127.0.0.1:35727 <- 127.0.0.1:50001: passed over 3 processes whose open files can't be "
                               "listed") }));
        QStringList named;
        for (const QString& line : test::logLines(u"WebSocket", LogLevel::Debug)) {
            if (line.startsWith(u"Can't list the open files of pid ")) {
                named.append(line);
            }
        }
        if (!debugWanted) {
            QCOMPARE(named, QStringList());
            return;
        }
        // Once a check, whatever the number of connections it judged.
        QCOMPARE(named.mid(0, 3),
            (QStringList { QStringLiteral("Can't list the open files of pid 9; passed over"),
                QStringLiteral("Can't list the open files of pid 11; passed over"),
                QStringLiteral("Can't list the open files of pid 12; passed over") }));
        QCOMPARE(named.size() % 3, 0);
    }

    // The first text waits for the holders to be looked at once more: a decoy that held the socket for
    // the handshake only, or was stopped since, loses the connection without an answer, even when it
    // stayed until the check after the upgrade had passed. Texts that arrive meanwhile are handled in
    // order once the check passed, and the check is not repeated.
    void firstTextChecksThePeerOnceMore_data()
    {
        QTest::addColumn<bool>("timedCheckFirst"); // the holders passed the check after the upgrade
        QTest::addColumn<PeerSocketOwners>("later"); // the holders when the first text arrives
        QTest::addColumn<bool>("served");
        QTest::addColumn<QString>("refusal"); // the failed step's own log line, if it has one
        const ExecutableIdentity firefox { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 };
        const QString connection = QStringLiteral("127.0.0.1:35727 <- 127.0.0.1:50000");
        const PeerSocketOwners evil { 1000, 9,
            { PeerSocketHolder { 6, ExecutableIdentity { QStringLiteral("/tmp/evil"), 1, 3 }, false } } };
        QTest::newRow("same browser") << false
                                      << PeerSocketOwners { 1000, 9, { PeerSocketHolder { 8, firefox, false } } }
                                      << true << QString();
        QTest::newRow("decoy gone") << false << PeerSocketOwners { 1000, 9, {} } << false
                                    << QStringLiteral("Failed to get PID: ") + connection;
        QTest::newRow("decoy stopped since")
            << false << PeerSocketOwners { 1000, 9, { PeerSocketHolder { 7, firefox, false, true } } } << false
            << QStringLiteral("/usr/lib/firefox/firefox (pid 7) is traced or stopped: ") + connection;
        QTest::newRow("program took the socket back") << false << evil << false << QString();
        QTest::newRow("decoy gone after the timed check") << true << evil << false << QString();
        QTest::newRow("same browser after the timed check")
            << true << PeerSocketOwners { 1000, 9, { PeerSocketHolder { 8, firefox, false } } } << true << QString();
    }

    void firstTextChecksThePeerOnceMore()
    {
        QFETCH(bool, timedCheckFirst);
        QFETCH(PeerSocketOwners, later);
        QFETCH(bool, served);
        QFETCH(QString, refusal);
        m_resolver->setProgram(50000, 7, { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 });
        QPointer<MemoryLocalWebSocketConnection> connection = connect(QStringLiteral("good"), 50000).connection;
        QVERIFY(connection);
        const std::shared_ptr<ScriptedHandler> handler = m_handlers.last();
        if (timedCheckFirst) {
            checkAgain();
        }
        m_resolver->setOwners(50000, later);
        connection->receive(QStringLiteral("one"));
        connection->receive(QStringLiteral("two"));
        if (served) {
            QTRY_COMPARE(connection->sentTexts(),
                (QStringList { QStringLiteral("reply to one"), QStringLiteral("reply to two") }));
            // Served from now on whatever the holders become.
            m_resolver->setOwners(50000, {});
            connection->receive(QStringLiteral("three"));
            QTRY_COMPARE(connection->sentTexts().size(), 3);
            QCOMPARE(m_server->connections().size(), 1);
            QCOMPARE(test::logLines(u"WebSocket", LogLevel::Error), QStringList());
            return;
        }
        QTRY_VERIFY(!connection || connection->wasAborted());
        QVERIFY(!connection || connection->sentTexts().isEmpty());
        QVERIFY(m_server->connections().isEmpty());
        QCOMPARE(handler->calls, 0);
        const QStringList lines = test::logLines(u"WebSocket", LogLevel::Error);
        QCOMPARE(lines.last(), QStringLiteral("Browser signature not valid."));
        if (!refusal.isEmpty()) {
            QVERIFY2(lines.contains(refusal), qPrintable(lines.join(u'\n')));
        }
    }

    // A program not on the allow-list parks its socket with an allowed decoy for the upgrade, lets the
    // decoy leave, and never sends a text: it is sent nothing until its holders are checked again, and
    // that check comes `RecheckDelay` after the upgrade all the same, and drops it.
    void aDecoyThatLeavesBeforeAnyTextHearsNoBroadcast_data()
    {
        QTest::addColumn<PeerSocketOwners>("later"); // the holders once the decoy left
        const ExecutableIdentity shell { QStringLiteral("/usr/bin/bash"), 1, 4 };
        QTest::newRow("program in sight") << PeerSocketOwners { 1000, 9,
            { PeerSocketHolder { 6, ExecutableIdentity { QStringLiteral("/tmp/evil"), 1, 3 }, false } } };
        // Unreadable to the check (non-dumpable): no holder it can see is left.
        QTest::newRow("program out of sight")
            << PeerSocketOwners { 1000, 9, {}, { { 6, { PeerSocketHolder { 6, shell, false } } } } };
    }
    void aDecoyThatLeavesBeforeAnyTextHearsNoBroadcast()
    {
        QFETCH(PeerSocketOwners, later);
        m_resolver->setProgram(50000, 7, { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 });
        QPointer<MemoryLocalWebSocketConnection> connection = connect(QStringLiteral("good"), 50000).connection;
        QVERIFY(connection);
        // Keyed as if it had opened a session: only the check keeps broadcasts from it.
        m_handlers.last()->key = EncryptionKey2(AESKey(QByteArray(32, 'a')));
        m_resolver->setOwners(50000, later);

        broadcastBoth();
        QCOMPARE(connection->sentTexts(), QStringList());
        m_clock.advance(WebSocketServer::RecheckDelay - 1ms);
        broadcastBoth();
        QCOMPARE(connection->sentTexts(), QStringList());

        m_clock.advance(1ms);
        QTRY_VERIFY(!connection || connection->wasAborted());
        QVERIFY(m_server->connections().isEmpty());
        broadcastBoth();
        QVERIFY(!connection || connection->sentTexts().isEmpty());
        QCOMPARE(m_handlers.last()->calls, 0);
        QCOMPARE(test::logLines(u"WebSocket", LogLevel::Error).last(), QStringLiteral("Browser signature not valid."));
    }

    // An allowed client that sends no text hears the broadcasts once its holders passed the check
    // after the upgrade, and not before.
    void aCheckedClientHearsBroadcastsWithoutSendingAText()
    {
        m_resolver->setProgram(50000, 7, { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 });
        QPointer<MemoryLocalWebSocketConnection> connection = connect(QStringLiteral("good"), 50000).connection;
        QVERIFY(connection);
        const EncryptionKey2 key(AESKey(QByteArray(32, 'a')));
        m_handlers.last()->key = key;

        broadcastBoth();
        QCOMPARE(connection->sentTexts(), QStringList());
        QVERIFY(test::logLines(u"WebSocket", LogLevel::Info)
                    .contains(QStringLiteral("Broadcast <private>: firefox:50000 is not checked again yet")));

        checkAgain();
        broadcastBoth();
        QCOMPARE(connection->sentTexts().size(), 2);
        const QJsonObject sealed = QJsonDocument::fromJson(connection->sentTexts().first().toUtf8()).object();
        QCOMPARE(sealed.value(u"command").toString(), QStringLiteral("user-status"));
        const QJsonObject body
            = QJsonDocument::fromJson(decrypt(key, GCMObject<QByteArray>::fromJson(sealed.value(u"data").toObject())))
                  .object();
        QCOMPARE(body.value(u"users").toArray().size(), 1);
        QCOMPARE(
            connection->sentTexts().last(), QStringLiteral(R"({"command":"credentials-updated","data":{"urls":[]}})"));
        QCOMPARE(test::logLines(u"WebSocket", LogLevel::Error), QStringList());
    }

    // The check after the upgrade runs even when a text came first and its check passed: a decoy
    // that stayed for the first text and left before then loses the connection too.
    void theTimedCheckRunsAfterAFirstTextToo()
    {
        const ExecutableIdentity firefox { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 };
        m_resolver->setProgram(50000, 7, firefox);
        QPointer<MemoryLocalWebSocketConnection> connection = connect(QStringLiteral("good"), 50000).connection;
        QVERIFY(connection);
        connection->receive(QStringLiteral("one"));
        QTRY_COMPARE(connection->sentTexts(), QStringList { QStringLiteral("reply to one") });
        QVERIFY(m_server->connections().value(connection->id()).confirmed);

        m_resolver->setOwners(50000, PeerSocketOwners { 1000, 9, {} });
        m_clock.advance(WebSocketServer::RecheckDelay);
        QTRY_VERIFY(!connection || connection->wasAborted());
        QVERIFY(m_server->connections().isEmpty());
    }

    void unreadablePeerPortIsDropped()
    {
        m_resolver->setProgram(0, 7, { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 });
        QVERIFY(connect(QStringLiteral("good"), 0).dropped);
        QVERIFY(m_server->connections().isEmpty());
        QVERIFY(test::logLines(u"WebSocket", LogLevel::Error).contains(QStringLiteral("Couldn't get peer port.")));
    }

    void nonLoopbackPeerIsRefused()
    {
        m_resolver->setProgram(50000, 7, { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 });
        QVERIFY(connect(QStringLiteral("good"), 50000, QHostAddress(QStringLiteral("192.168.1.10"))).dropped);
    }

    void connectionsAreKeyedByConnectionNotPeerPort()
    {
        m_resolver->setProgram(50000, 7, { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 });
        auto v4 = connect(QStringLiteral("good"), 50000).connection;
        auto v6 = connect(QStringLiteral("good"), 50000, QHostAddress::LocalHostIPv6).connection;
        QVERIFY(v4 && v6);
        QCOMPARE(m_server->connections().size(), 2);
        QVERIFY(test::logLines(u"WebSocket", LogLevel::Info).contains(QStringLiteral("onConnected: firefox:50000")));

        v4->receive(QStringLiteral("one"));
        v6->receive(QStringLiteral("two"));
        QTRY_COMPARE(v4->sentTexts(), QStringList { QStringLiteral("reply to one") });
        QTRY_COMPARE(v6->sentTexts(), QStringList { QStringLiteral("reply to two") });

        v4->closeByPeer();
        QCOMPARE(m_server->connections().size(), 1);
    }

    void replyForAClosedConnectionWritesNothing()
    {
        m_resolver->setProgram(50000, 7, { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 });
        QPointer<MemoryLocalWebSocketConnection> connection = connect(QStringLiteral("good"), 50000).connection;
        QVERIFY(connection);
        const std::shared_ptr<ScriptedHandler> handler = m_handlers.last();
        connection->receive(QStringLiteral("hold"));
        QTRY_COMPARE(handler->calls, 1);
        QCOMPARE(handler->closings, 0);
        connection->closeByPeer();
        QTRY_VERIFY(!connection);
        QVERIFY(m_server->connections().isEmpty());
        // The request still running hears it, to give up what it waits for.
        QCOMPARE(handler->closings, 1);
        handler->fail = [] { throw WebSocketError(WebSocketErrorCode::unauthorized); };
        handler->releaser.setObjectName(QStringLiteral("released"));
        QCoreApplication::processEvents();
        QVERIFY(m_server->connections().isEmpty());
    }

    void failuresAreAnsweredWithTheErrorEnvelope_data()
    {
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("bridge error") << std::function<void()>([] {
            throw WebSocketError(WebSocketErrorCode::mfaFailed);
        }) << -203 << QStringLiteral("WebSocket Error: <private>");
        QTest::newRow("decoding error") << std::function<void()>([] {
            throw DecodingError::keyNotFound({}, QStringLiteral("userId"));
            // A decoding error may quote what the page sent: private.
        }) << -64 << QStringLiteral("Failed to parse request: <private>");
        QTest::newRow("api error -64") << std::function<void()>([] { throw APIError(APIErrorCode::invalidRequest); })
                                       << -64 << QStringLiteral("API Error: <private>");
        QTest::newRow("api error -36") << std::function<void()>([] { throw APIError(APIErrorCode::rateLimitReached); })
                                       << -1 << QStringLiteral("API Error: <private>");
        QTest::newRow("other error") << std::function<void()>([] { throw std::runtime_error("boom"); }) << -1
                                     << QStringLiteral("Failed to handle message: <private>");
    }

    void failuresAreAnsweredWithTheErrorEnvelope()
    {
        QFETCH(std::function<void()>, fail);
        QFETCH(int, status);
        QFETCH(QString, logLine);
        m_resolver->setProgram(50000, 7, { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 });
        auto connection = connect(QStringLiteral("good"), 50000).connection;
        m_handlers.last()->fail = fail;
        connection->receive(QStringLiteral(R"({"command":"get-vault-object","senderId":"s1"})"));
        QTRY_COMPARE(connection->sentTexts().size(), 1);
        const QJsonObject reply = QJsonDocument::fromJson(connection->sentTexts().first().toUtf8()).object();
        QCOMPARE(reply.value(u"status").toInt(), status);
        QCOMPARE(reply.value(u"command").toString(), QStringLiteral("get-vault-object"));
        QCOMPARE(reply.value(u"senderId").toString(), QStringLiteral("s1"));
        QCOMPARE(reply.value(u"data").toObject().value(u"status").toInt(), status);
        QVERIFY(test::logLines(u"WebSocket", LogLevel::Error).contains(logLine));
        QVERIFY(connection->isOpen());
    }

    void broadcastsReachKeyedConnectionsOnly()
    {
        for (quint16 port : { 50001, 50002, 50003 }) {
            m_resolver->setProgram(port, port, { QStringLiteral("/usr/lib/firefox/firefox"), 1, 2 });
        }
        auto first = connect(QStringLiteral("good"), 50001).connection;
        auto second = connect(QStringLiteral("good"), 50002).connection;
        auto unkeyed = connect(QStringLiteral("good"), 50003).connection;
        checkAgain();
        const EncryptionKey2 firstKey(AESKey(QByteArray(32, 'a')));
        const EncryptionKey2 secondKey(AESKey(QByteArray(32, 'b')));
        m_handlers[0]->key = firstKey;
        m_handlers[1]->key = secondKey;

        m_server->broadcast(
            UserStatusBroadcast({ { QStringLiteral("u1"), QStringLiteral("a@b.c"), QStringLiteral("A"), true } }));

        QCOMPARE(unkeyed->sentTexts().size(), 0);
        QVERIFY(test::logLines(u"WebSocket", LogLevel::Error)
                    .contains(QStringLiteral("Broadcast <private>: Connection is not authenticated yet")));
        QByteArray nonces[2];
        int index = 0;
        for (const auto& [connection, key] : { std::pair { first, firstKey }, std::pair { second, secondKey } }) {
            QCOMPARE(connection->sentTexts().size(), 1);
            const QJsonObject frame = QJsonDocument::fromJson(connection->sentTexts().first().toUtf8()).object();
            QCOMPARE(frame.keys(), (QStringList { QStringLiteral("command"), QStringLiteral("data") }));
            QCOMPARE(frame.value(u"command").toString(), QStringLiteral("user-status"));
            const auto sealed = GCMObject<QByteArray>::fromJson(frame.value(u"data").toObject());
            QCOMPARE(sealed.nonce().rawValue().size(), 16);
            QCOMPARE(sealed.extraAuthenticatedData(), std::optional<QByteArray>(QByteArray()));
            nonces[index++] = sealed.nonce().rawValue();
            const QJsonObject body = QJsonDocument::fromJson(decrypt(key, sealed)).object();
            QCOMPARE(body.value(u"users").toArray().first().toObject().value(u"authenticated").toBool(), true);
        }
        QVERIFY(nonces[0] != nonces[1]);
    }
};

QTEST_GUILESS_MAIN(TestWebSocketServer)
#include "TestWebSocketServer.moc"
