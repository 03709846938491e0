#include "platform/LocalWebSocket/memory/MemoryLocalWebSocketServer.h"

#include "platform/LocalWebSocket/LocalWebSocketError.h"

namespace quillmar::platform {

void MemoryLocalWebSocketServer::listen(quint16 port)
{
    if (m_failures > 0) {
        --m_failures;
        throw LocalWebSocketError(m_failureReason);
    }
    m_port = port;
    m_listening = true;
}

int MemoryLocalWebSocketServer::openCount() const
{
    int count = 0;
    for (const auto& connection : m_connections) {
        count += connection && connection->isOpen() ? 1 : 0;
    }
    return count;
}

void MemoryLocalWebSocketServer::failNextListens(int count, QString reason)
{
    m_failures = count;
    m_failureReason = std::move(reason);
}

QCoro::Task<MemoryLocalWebSocketServer::ClientResult> MemoryLocalWebSocketServer::connectClient(
    LocalHttpRequestHead request)
{
    ClientResult result;
    if (m_filter) {
        result.refusedStatus = m_filter(request);
    }
    if (!result.refusedStatus && request.path != u"/") {
        result.refusedStatus = 404;
    }
    if (result.refusedStatus) {
        co_return result;
    }
    std::optional<VerifiedPeer> peer;
    ++m_pendingCount;
    try {
        if (m_peerCheck) {
            auto check = m_peerCheck(request.endpoints);
            peer = co_await check;
        }
    } catch (const std::exception&) {
        peer.reset();
    }
    --m_pendingCount;
    if (!peer) {
        result.dropped = true;
        co_return result;
    }
    auto* connection = new MemoryLocalWebSocketConnection(m_nextId++, request.endpoints, *peer, this);
    m_connections.append(connection);
    result.connection = connection;
    Q_EMIT connected(connection);
    co_return result;
}

} // namespace quillmar::platform
