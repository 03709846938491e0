#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QHash>
#include <QPointer>

#include "app/BridgeServers/BridgeHTTPServerHandler.h"
#include "platform/LocalWebSocket/SocketEndpoints.h"
#include "platform/PeerProcess/ExecutableIdentity.h"

namespace quillmar {

class BridgeHTTPServer;
class Clock;
class DebuggingSupport;
class PeerCheckQueue;
class PeerVerification;
class PortVerifierProtocol;
class Timer;
class WebSocketBroadcastProtocol;
class WebSocketError;
class WebSocketHandlerProtocol;

namespace platform {
class LocalWebSocketServer;
} // namespace platform

// One local WebSocket endpoint for browser extensions: decides who may connect (origin, then the
// program behind the connection), makes one handler per accepted connection through the factory it
// was given, hands it every text, writes back its replies or the error envelope, and seals broadcasts
// per connection. The holders of a connection are checked once more when its first text arrives and
// again `RecheckDelay` after the upgrade, whether a text came or not: a decoy that held the socket only
// for the handshake is gone by then, and the connection is dropped without an answer. Texts wait for
// the check their first one started, whatever the timed check found before: a decoy may stay for that
// one and leave before the first text. Broadcasts wait until one of the two checks has passed.
// Lives on the main thread; the peer check runs on the thread pool.
class WebSocketServer final : public BridgeHTTPServerHandler {
    Q_OBJECT

public:
    // Makes the handler of one accepted connection (browser name, peer port, the peer's program).
    using HandlerFactory = std::function<std::shared_ptr<WebSocketHandlerProtocol>(
        const QString&, quint16, const platform::ExecutableIdentity&)>;

    struct Connection {
        QString browser;
        qint64 pid = -1;
        platform::SocketEndpoints endpoints;
        std::shared_ptr<WebSocketHandlerProtocol> handler;
        // The peer check passed again after the upgrade: broadcasts are sent from then on.
        bool confirmed = false;
        // The check started by the first text passed: texts are handled from then on.
        bool textsChecked = false;

        // "firefox:53124"
        QString text() const { return browser + u':' + QString::number(endpoints.peerPort); }
    };

    // When a connection's holders are checked again after the upgrade, whatever it sends.
    static constexpr std::chrono::milliseconds RecheckDelay { 1000 };
    static constexpr std::chrono::milliseconds FirstRetryDelay { 1000 };
    static constexpr std::chrono::milliseconds LongestRetryDelay { 60000 };

    WebSocketServer(quint16 listenPort, std::unique_ptr<platform::LocalWebSocketServer> localServer,
        std::shared_ptr<PortVerifierProtocol> verifier, std::shared_ptr<const PeerVerification> peerVerification,
        HandlerFactory handlerFactory, Clock& clock, std::shared_ptr<const DebuggingSupport> debugging = {},
        QObject* parent = nullptr);
    ~WebSocketServer() override;

    // Starts listening; a failure is logged and retried after 1 s, then after twice as long each time,
    // at most a minute apart, until it succeeds.
    void start();
    bool isListening() const;

    // Seals `broadcast` for every checked connection whose handler holds a session key and writes it
    // there.
    void broadcast(const WebSocketBroadcastProtocol& broadcast);
    // Writes `text` as it is to every checked connection (the plain protocol's broadcasts).
    void broadcastText(const QString& text);

    quint16 listenPort() const { return m_listenPort; }
    const QHash<quint64, Connection>& connections() const { return m_connections; }
    BridgeHTTPServer& httpServer() { return *m_server; }

    std::optional<int> verifyHeaders(const platform::LocalHttpRequestHead& request) override;
    QCoro::Task<std::optional<platform::VerifiedPeer>> verifyPeer(platform::SocketEndpoints endpoints) override;
    void onConnected(platform::LocalWebSocketConnection* session) override;
    void didReceive(const QString& text, quint64 connectionId) override;
    void onDisconnected(quint64 connectionId) override;

private:
    enum class Recheck { Timed, FirstText };
    // Checks the peer of `connectionId` again and drops it when the check fails; the first text's
    // check then hands it the texts held meanwhile.
    QCoro::Task<> confirmPeer(quint64 connectionId, Recheck recheck);
    void recheckTimeReached(quint64 connectionId);
    void dropRecheckTimer(quint64 connectionId);
    QCoro::Task<> receive(QString text, quint64 connectionId);
    void sendErrorReply(const WebSocketError& status, const QString& text, quint64 connectionId);

    quint16 m_listenPort;
    BridgeHTTPServer* m_server;
    std::shared_ptr<PortVerifierProtocol> m_verifier;
    std::unique_ptr<PeerCheckQueue> m_peerChecks;
    HandlerFactory m_handlerFactory;
    std::shared_ptr<const DebuggingSupport> m_debugging;
    Clock& m_clock;
    QHash<quint64, Connection> m_connections;
    // The texts of connections whose peer is being checked again for their first text, in the order
    // they came.
    QHash<quint64, QStringList> m_heldTexts;
    // The timers of the checks due `RecheckDelay` after each upgrade.
    QHash<quint64, Timer*> m_recheckTimers;
    Timer* m_retryTimer;
    std::chrono::milliseconds m_retryDelay = FirstRetryDelay;
};

} // namespace quillmar
