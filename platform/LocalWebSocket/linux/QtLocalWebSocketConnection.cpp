#include "platform/LocalWebSocket/linux/QtLocalWebSocketConnection.h"

#include <QWebSocket>

#include "platform/LocalWebSocket/LocalWebSocketServer.h"

namespace quillmar::platform {

QtLocalWebSocketConnection::QtLocalWebSocketConnection(
    quint64 id, QWebSocket* socket, SocketEndpoints endpoints, VerifiedPeer peer, QObject* parent)
    : LocalWebSocketConnection(parent)
    , m_id(id)
    , m_socket(socket)
    , m_endpoints(std::move(endpoints))
    , m_peer(std::move(peer))
{
    socket->setParent(this);
    socket->setMaxAllowedIncomingFrameSize(LocalWebSocketServer::MessageLimit);
    socket->setMaxAllowedIncomingMessageSize(LocalWebSocketServer::MessageLimit);
    connect(socket, &QWebSocket::textMessageReceived, this, &LocalWebSocketConnection::textReceived);
    connect(socket, &QWebSocket::disconnected, this, [this] {
        if (m_closed) {
            return;
        }
        m_closed = true;
        Q_EMIT disconnected();
        deleteLater();
    });
}

QtLocalWebSocketConnection::~QtLocalWebSocketConnection() = default;

bool QtLocalWebSocketConnection::isOpen() const
{
    return !m_closed && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void QtLocalWebSocketConnection::sendText(const QString& text)
{
    if (isOpen()) {
        m_socket->sendTextMessage(text);
        // Out now rather than from the next turn of the event loop, which first polls every socket.
        m_socket->flush();
    }
}

void QtLocalWebSocketConnection::abort()
{
    if (m_socket) {
        m_socket->abort();
    }
}

} // namespace quillmar::platform
