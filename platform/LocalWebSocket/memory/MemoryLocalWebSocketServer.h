#pragma once

#include <QPointer>
#include <QSet>

#include "platform/LocalWebSocket/LocalWebSocketServer.h"
#include "platform/LocalWebSocket/memory/MemoryLocalWebSocketConnection.h"

namespace quillmar::platform {

// A local WebSocket server without sockets: tests script clients with `connectClient`, which runs the
// request filter, the path rule and the peer check as the real server does.
class MemoryLocalWebSocketServer final : public LocalWebSocketServer {
    Q_OBJECT

public:
    struct ClientResult {
        std::optional<int> refusedStatus; // the HTTP answer of a refused head
        bool dropped = false; // the peer check refused it
        QPointer<MemoryLocalWebSocketConnection> connection;
    };

    using LocalWebSocketServer::LocalWebSocketServer;

    void setRequestFilter(RequestFilter filter) override { m_filter = std::move(filter); }
    void setPeerCheck(PeerCheck check) override { m_peerCheck = std::move(check); }
    void listen(quint16 port) override;
    bool isListening() const override { return m_listening; }
    int pendingCount() const override { return m_pendingCount; }
    int openCount() const override;

    // The next `count` calls of `listen` fail with `reason`.
    void failNextListens(int count, QString reason);
    quint16 listenPort() const { return m_port; }

    QCoro::Task<ClientResult> connectClient(LocalHttpRequestHead request);

private:
    RequestFilter m_filter;
    PeerCheck m_peerCheck;
    bool m_listening = false;
    quint16 m_port = 0;
    int m_failures = 0;
    QString m_failureReason;
    int m_pendingCount = 0;
    quint64 m_nextId = 1;
    QList<QPointer<MemoryLocalWebSocketConnection>> m_connections;
};

} // namespace quillmar::platform
