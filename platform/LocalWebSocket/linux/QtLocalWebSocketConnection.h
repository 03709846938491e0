#pragma once

#include <QPointer>

#include "platform/LocalWebSocket/LocalWebSocketConnection.h"

class QWebSocket;

namespace quillmar::platform {

// One upgraded connection over a `QWebSocket`; it and its socket are deleted once it disconnects.
class QtLocalWebSocketConnection final : public LocalWebSocketConnection {
    Q_OBJECT

public:
    QtLocalWebSocketConnection(
        quint64 id, QWebSocket* socket, SocketEndpoints endpoints, VerifiedPeer peer, QObject* parent = nullptr);
    ~QtLocalWebSocketConnection() override;

    quint64 id() const override { return m_id; }
    SocketEndpoints endpoints() const override { return m_endpoints; }
    VerifiedPeer peer() const override { return m_peer; }
    bool isOpen() const override;
    void sendText(const QString& text) override;
    void abort() override;

private:
    quint64 m_id;
    QPointer<QWebSocket> m_socket;
    SocketEndpoints m_endpoints;
    VerifiedPeer m_peer;
    bool m_closed = false;
};

} // namespace quillmar::platform
