#pragma once

#include <memory>

#include <QHash>
#include <QPointer>

#include "app/BridgeServers/BridgeHTTPServerHandler.h"

namespace quillmar {

namespace platform {
class LocalWebSocketServer;
class LocalWebSocketConnection;
} // namespace platform

// One listening port of the bridge over the local WebSocket server: forwards the header check, the
// peer check, connects, texts and disconnects to its handler, keeps the live sessions by connection,
// and writes text frames to one connection. Broadcasts are the handler's (`WebSocketServer`): it alone
// knows which connections passed their check after the upgrade.
class BridgeHTTPServer : public QObject {
    Q_OBJECT

public:
    BridgeHTTPServer(quint16 port, std::unique_ptr<platform::LocalWebSocketServer> server, QObject* parent = nullptr);
    ~BridgeHTTPServer() override;

    void setHandler(BridgeHTTPServerHandler* handler) { m_handler = handler; }

    // Listens on the port; logs "Unable to start server on port %hu: %@" and rethrows a failure.
    void start();
    bool isListening() const;

    // Writes `text` to that connection while it is open; false when it is gone.
    bool send(const QString& text, quint64 connectionId);
    // Drops that connection without a close frame.
    void abort(quint64 connectionId);

    quint16 port() const { return m_port; }
    int sessionCount() const { return static_cast<int>(m_sessions.size()); }
    platform::LocalWebSocketServer& localServer() { return *m_server; }

private:
    void connected(platform::LocalWebSocketConnection* session);
    static QCoro::Task<std::optional<platform::VerifiedPeer>> checkPeer(
        QPointer<BridgeHTTPServerHandler> handler, platform::SocketEndpoints endpoints);

    std::unique_ptr<platform::LocalWebSocketServer> m_server;
    QHash<quint64, QPointer<platform::LocalWebSocketConnection>> m_sessions;
    QPointer<BridgeHTTPServerHandler> m_handler;
    quint16 m_port;
};

} // namespace quillmar
