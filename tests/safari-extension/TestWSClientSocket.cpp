#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include "safari-extension/Models/Websocket/WSClientSocket.h"
#include "tests/support/FreePort.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using namespace quillmar::safari;

// The adapter against a real local server: what reaches the link's handlers, and when.
class TestWSClientSocket : public QObject {
    Q_OBJECT

    struct Events {
        int opened = 0;
        int failed = 0;
        QList<QJsonValue> closed;
        QList<QJsonValue> messages;

        void watch(WSClientSocket& socket)
        {
            socket.onOpen = [this] { ++opened; };
            socket.onAttemptFailed = [this] { ++failed; };
            socket.onClose = [this](const QJsonValue& event) { closed.append(event); };
            socket.onMessage = [this](const QJsonValue& message) -> std::optional<QJsonValue> {
                messages.append(message);
                return std::nullopt;
            };
        }
    };

private Q_SLOTS:
    void openTalkAndClose()
    {
        QWebSocketServer server("test", QWebSocketServer::NonSecureMode);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QWebSocket* peer = nullptr;
        // The server hands its connections out to be owned: they go with it.
        connect(&server, &QWebSocketServer::newConnection, this, [&] {
            peer = server.nextPendingConnection();
            peer->setParent(&server);
        });

        LogStore::shared().clear();
        WSClientSocket socket("ws://127.0.0.1", QString::number(server.serverPort()));
        Events events;
        events.watch(socket);
        QTRY_COMPARE(events.opened, 1);
        QVERIFY(peer);
        QVERIFY(socket.isConnected());
        QCOMPARE(peer->origin(), "ws://localhost:35734");
        QCOMPARE(peer->requestUrl().path(), "/");

        QSignalSpy received(peer, &QWebSocket::textMessageReceived);
        socket.send(R"({"command":"x"})");
        QTRY_COMPARE(received.size(), 1);
        peer->sendTextMessage(R"({"data":{"status":0}})");
        peer->sendTextMessage("not json");
        QTRY_COMPARE(events.messages.size(), 2);
        QCOMPARE(events.messages[0], QJsonValue(QJsonObject { { "data", QJsonObject { { "status", 0 } } } }));
        QCOMPARE(events.messages[1], QJsonValue(QJsonValue::Null));

        peer->close(QWebSocketProtocol::CloseCodeGoingAway, "bye");
        QTRY_COMPARE(events.closed.size(), 1);
        QCOMPARE(events.closed[0], QJsonValue(QJsonObject { { "reason", "bye" }, { "code", 1001 } }));
        QVERIFY(!socket.isConnected());
        QCOMPARE(events.failed, 0);

        // Each event is named before what it brought; a frame shows by its size, never its content.
        const QString address = QStringLiteral("ws://127.0.0.1:%1/").arg(server.serverPort());
        const QStringList lines = test::logLines(u"WebSocket", LogLevel::Debug);
        QCOMPARE(lines,
            (QStringList { "Received event: connected",
                "websocket is connected: [\"url\": \"" + address + "\", \"subprotocol\": nil]", "Received event: text",
                "Received text: 21 characters", "Received event: text", "Received text: 8 characters",
                "Received event: disconnected", "websocket is disconnected: bye with code: 1001" }));
    }

    void lostConnectionEndsOnce()
    {
        QWebSocketServer server("test", QWebSocketServer::NonSecureMode);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QWebSocket* peer = nullptr;
        connect(&server, &QWebSocketServer::newConnection, this, [&] {
            peer = server.nextPendingConnection();
            peer->setParent(&server);
        });
        WSClientSocket socket("ws://127.0.0.1", QString::number(server.serverPort()));
        Events events;
        events.watch(socket);
        QTRY_COMPARE(events.opened, 1);
        // The peer vanishes without a closing handshake: an error and a disconnect, reported as one end.
        peer->abort();
        QTRY_COMPARE(events.closed.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(events.closed.size(), 1);
        QCOMPARE(events.failed, 0);
    }

    void refusedAttemptFailsQuietly()
    {
        const quint16 port = test::freeLocalPort();
        WSClientSocket socket("ws://127.0.0.1", QString::number(port));
        Events events;
        events.watch(socket);
        QTRY_COMPARE(events.failed, 1);
        QCOMPARE(events.opened, 0);
        QVERIFY(events.closed.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWSClientSocket)
#include "TestWSClientSocket.moc"
