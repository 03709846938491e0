#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include "platform/LocalWebSocket/LocalWebSocketConnection.h"
#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FreePort.h"

using namespace quillmar;
using namespace quillmar::platform;

namespace {

QByteArray upgradeHead(quint16 port, const QByteArray& path = "/", const QByteArray& extraHeaders = {})
{
    return "GET " + path + " HTTP/1.1\r\nHost: localhost:" + QByteArray::number(port)
        + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
          "Sec-WebSocket-Version: 13\r\n"
        + extraHeaders + "\r\n";
}

// Sends `bytes` and collects what comes back until the server closes the connection.
QByteArray exchangeRaw(quint16 port, const QByteArray& bytes)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    if (!client.waitForConnected(5000)) {
        return "<no connection>";
    }
    client.write(bytes);
    QByteArray received;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll(); });
    QSignalSpy closed(&client, &QTcpSocket::disconnected);
    if (client.state() == QAbstractSocket::ConnectedState && !closed.wait(5000)) {
        return "<still open>";
    }
    received += client.readAll();
    return received;
}

} // namespace

class TestQtLocalWebSocketServer : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QtLocalWebSocketServer> m_server;
    quint16 m_port = 0;
    std::optional<VerifiedPeer> m_peer;
    int m_peerChecks = 0;
    QList<LocalWebSocketConnection*> m_connected;

    void startServer(int headTimeoutMs = LocalWebSocketServer::HeadTimeoutMs)
    {
        m_server = std::make_unique<QtLocalWebSocketServer>(headTimeoutMs);
        m_server->setRequestFilter([](const LocalHttpRequestHead& request) -> std::optional<int> {
            const std::optional<QString> origin = request.header(QStringLiteral("origin"));
            if (!origin) {
                return 403;
            }
            return *origin == u"good" ? std::nullopt : std::optional<int>(401);
        });
        m_server->setPeerCheck([this](SocketEndpoints) -> QCoro::Task<std::optional<VerifiedPeer>> {
            ++m_peerChecks;
            co_return m_peer;
        });
        connect(m_server.get(), &LocalWebSocketServer::connected, this,
            [this](LocalWebSocketConnection* connection) { m_connected.append(connection); });
        m_port = test::freeLocalPort();
        m_server->listen(m_port);
    }

    // A client that passed every check, with its server-side connection.
    std::pair<std::unique_ptr<QWebSocket>, LocalWebSocketConnection*> openClient()
    {
        auto client = std::make_unique<QWebSocket>(QStringLiteral("good"));
        QSignalSpy opened(client.get(), &QWebSocket::connected);
        client->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(m_port)));
        if (!opened.wait(5000) || m_connected.isEmpty()) {
            return { std::move(client), nullptr };
        }
        return { std::move(client), m_connected.takeLast() };
    }

private Q_SLOTS:
    void init()
    {
        m_peer = VerifiedPeer { QStringLiteral("firefox"), 42, {} };
        m_peerChecks = 0;
        m_connected.clear();
        startServer();
    }

    void cleanup() { m_server.reset(); }

    void takenPortThrows()
    {
        QtLocalWebSocketServer second;
        QVERIFY_THROWS_EXCEPTION(std::exception, second.listen(m_port));
        QVERIFY(!second.isListening());
    }

    void refusedHeads_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("answer");
        const quint16 port = 1; // Host headers are not read; the real port is not needed here.
        QTest::newRow("no origin") << upgradeHead(port) << QByteArray("HTTP/1.1 403 Forbidden\r\n");
        QTest::newRow("wrong origin") << upgradeHead(port, "/", "Origin: evil\r\n")
                                      << QByteArray("HTTP/1.1 401 Unauthorized\r\n");
        QTest::newRow("other path") << upgradeHead(port, "/admin", "Origin: good\r\n")
                                    << QByteArray("HTTP/1.1 404 Not Found\r\n");
        QTest::newRow("head over 8 KiB") << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'a') + "\r\n\r\n")
                                         << QByteArray();
        QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << QByteArray();
    }

    void refusedHeads()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, answer);
        const QByteArray received = exchangeRaw(m_port, request);
        if (answer.isEmpty()) {
            QCOMPARE(received, QByteArray());
        } else {
            QVERIFY2(received.startsWith(answer), received.constData());
        }
        QCOMPARE(m_peerChecks, 0);
        QTRY_COMPARE(m_server->pendingCount(), 0);
        QCOMPARE(m_connected.size(), 0);
    }

    void incompleteHeadIsClosedAfterTheTimeout()
    {
        startServer(200);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(client.waitForConnected(5000));
        client.write("GET / HTTP/1.1\r\nOrigin: good\r\n");
        QSignalSpy closed(&client, &QTcpSocket::disconnected);
        QVERIFY(closed.wait(5000));
        QCOMPARE(m_peerChecks, 0);
        QTRY_COMPARE(m_server->pendingCount(), 0);
    }

    void refusedPeerSeesTheConnectionDropWithoutCloseFrame()
    {
        m_peer.reset();
        // Not a byte comes back: no upgrade answer, no close frame, only the dropped connection.
        QCOMPARE(exchangeRaw(m_port, upgradeHead(m_port, "/", "Origin: good\r\n") + "early frame bytes"), QByteArray());
        QCOMPARE(m_peerChecks, 1);
        QCOMPARE(m_connected.size(), 0);
        QTRY_COMPARE(m_server->pendingCount(), 0);
    }

    void acceptedClientExchangesTexts()
    {
        auto [client, connection] = openClient();
        QVERIFY(connection);
        QCOMPARE(connection->peer().name, QStringLiteral("firefox"));
        QCOMPARE(connection->peer().pid, 42);
        QCOMPARE(connection->endpoints().peerPort, client->localPort());
        QCOMPARE(connection->endpoints().localPort, m_port);

        QSignalSpy received(connection, &LocalWebSocketConnection::textReceived);
        client->sendBinaryMessage("ignored");
        client->sendTextMessage(QStringLiteral("hello"));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toString(), QStringLiteral("hello"));

        QSignalSpy replied(client.get(), &QWebSocket::textMessageReceived);
        connection->sendText(QStringLiteral("reply"));
        QVERIFY(replied.wait(5000));
        QCOMPARE(replied.first().first().toString(), QStringLiteral("reply"));
        QCOMPARE(m_server->openCount(), 1);

        QSignalSpy gone(connection, &LocalWebSocketConnection::disconnected);
        client->close();
        QVERIFY(gone.wait(5000));
        QTRY_COMPARE(m_server->openCount(), 0);
    }

    void oversizedMessagesClose1009_data()
    {
        QTest::addColumn<quint64>("frameSize");
        QTest::newRow("one frame over 1 MiB") << quint64(2 * 1024 * 1024);
        QTest::newRow("fragmented message over 1 MiB") << quint64(64 * 1024);
    }

    void oversizedMessagesClose1009()
    {
        QFETCH(quint64, frameSize);
        auto [client, connection] = openClient();
        QVERIFY(connection);
        QSignalSpy received(connection, &LocalWebSocketConnection::textReceived);
        QSignalSpy closed(client.get(), &QWebSocket::disconnected);
        client->setOutgoingFrameSize(frameSize);
        client->sendTextMessage(QString(int(LocalWebSocketServer::MessageLimit) + 1, u'x'));
        QVERIFY(closed.wait(10000));
        QCOMPARE(client->closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
        QCOMPARE(received.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestQtLocalWebSocketServer)
#include "TestQtLocalWebSocketServer.moc"
