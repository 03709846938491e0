#include "platform/LocalWebSocket/memory/MemoryLocalWebSocketConnection.h"

namespace quillmar::platform {

MemoryLocalWebSocketConnection::MemoryLocalWebSocketConnection(
    quint64 id, SocketEndpoints endpoints, VerifiedPeer peer, QObject* parent)
    : LocalWebSocketConnection(parent)
    , m_id(id)
    , m_endpoints(std::move(endpoints))
    , m_peer(std::move(peer))
{
}

void MemoryLocalWebSocketConnection::sendText(const QString& text)
{
    if (m_open) {
        m_sent.append(text);
    }
}

void MemoryLocalWebSocketConnection::abort()
{
    m_aborted = true;
    closeByPeer();
}

void MemoryLocalWebSocketConnection::receive(const QString& text)
{
    if (m_open) {
        Q_EMIT textReceived(text);
    }
}

void MemoryLocalWebSocketConnection::closeByPeer()
{
    if (!m_open) {
        return;
    }
    m_open = false;
    Q_EMIT disconnected();
    deleteLater();
}

} // namespace quillmar::platform
