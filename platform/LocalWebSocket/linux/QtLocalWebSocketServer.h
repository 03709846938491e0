#pragma once

#include <memory>
#include <vector>

#include <QHash>
#include <QPointer>

#include "platform/LocalWebSocket/LocalWebSocketServer.h"

class QTcpServer;
class QTcpSocket;
class QWebSocketServer;

namespace quillmar::platform {

// The local WebSocket server on Qt: one `QTcpServer` per loopback address reads and judges the
// request head, and a `QWebSocketServer` in non-secure mode performs the upgrade of accepted sockets
// (`handleConnection`).
class QtLocalWebSocketServer final : public LocalWebSocketServer {
    Q_OBJECT

public:
    // `headTimeoutMs` is how long a client may take to send its whole head.
    explicit QtLocalWebSocketServer(int headTimeoutMs = HeadTimeoutMs, QObject* parent = nullptr);
    ~QtLocalWebSocketServer() override;

    void setRequestFilter(RequestFilter filter) override;
    void setPeerCheck(PeerCheck check) override;
    void listen(quint16 port) override;
    bool isListening() const override;
    int pendingCount() const override;
    int openCount() const override;

private:
    struct Pending;

    void acceptFrom(QTcpServer* listener);
    void inspectHead(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, int status);
    QCoro::Task<> checkPeerThenUpgrade(QPointer<QTcpSocket> socket, SocketEndpoints endpoints);
    void forget(QTcpSocket* socket);
    void upgraded();

    int m_headTimeoutMs;
    RequestFilter m_filter;
    PeerCheck m_peerCheck;
    std::vector<QTcpServer*> m_listeners;
    QWebSocketServer* m_webSocketServer;
    // Sockets whose head or peer check is under way.
    QHash<QTcpSocket*, std::shared_ptr<Pending>> m_pending;
    struct Upgrading {
        VerifiedPeer peer;
        QPointer<QTcpSocket> transport;
    };
    // Sockets handed to the upgrade, by their 4-tuple, with the peer that was verified.
    QHash<QString, Upgrading> m_upgrading;
    int m_openCount = 0;
    quint64 m_nextId = 1;
    bool m_loggedIpv6Failure = false;
};

} // namespace quillmar::platform
