#include "app/BridgeServers/BridgeHTTPServer.h"

#include "base/QMLogger.h"
#include "platform/LocalWebSocket/LocalWebSocketConnection.h"
#include "platform/LocalWebSocket/LocalWebSocketServer.h"

namespace quillmar {

BridgeHTTPServer::BridgeHTTPServer(
    quint16 port, std::unique_ptr<platform::LocalWebSocketServer> server, QObject* parent)
    : QObject(parent)
    , m_server(std::move(server))
    , m_port(port)
{
    m_server->setRequestFilter([this](const platform::LocalHttpRequestHead& request) -> std::optional<int> {
        if (!m_handler) {
            return std::nullopt;
        }
        return m_handler->verifyHeaders(request);
    });
    m_server->setPeerCheck(
        [this](platform::SocketEndpoints endpoints) { return checkPeer(m_handler, std::move(endpoints)); });
    connect(m_server.get(), &platform::LocalWebSocketServer::connected, this, &BridgeHTTPServer::connected);
}

BridgeHTTPServer::~BridgeHTTPServer()
{
    // The local server closes its connections as it goes; their last signals must not reach a
    // half-destroyed wrapper.
    for (const auto& session : std::as_const(m_sessions)) {
        if (session) {
            session->disconnect(this);
        }
    }
    m_server->disconnect(this);
    m_server.reset();
}

void BridgeHTTPServer::start()
{
    try {
        m_server->listen(m_port);
    } catch (const std::exception& error) {
        QMLogger::websocket().error(u"Unable to start server on port %hu: %{public}@", { m_port, LogArgument(error) });
        throw;
    }
}

QCoro::Task<std::optional<platform::VerifiedPeer>> BridgeHTTPServer::checkPeer(
    QPointer<BridgeHTTPServerHandler> handler, platform::SocketEndpoints endpoints)
{
    if (!handler) {
        co_return std::nullopt;
    }
    auto check = handler->verifyPeer(std::move(endpoints));
    co_return co_await check;
}

bool BridgeHTTPServer::isListening() const
{
    return m_server->isListening();
}

void BridgeHTTPServer::connected(platform::LocalWebSocketConnection* session)
{
    const quint64 id = session->id();
    m_sessions.insert(id, session);
    connect(session, &platform::LocalWebSocketConnection::textReceived, this, [this, id](const QString& text) {
        if (m_handler) {
            m_handler->didReceive(text, id);
        }
    });
    connect(session, &platform::LocalWebSocketConnection::disconnected, this, [this, id] {
        if (m_sessions.remove(id) && m_handler) {
            m_handler->onDisconnected(id);
        }
    });
    if (m_handler) {
        m_handler->onConnected(session);
    }
}

bool BridgeHTTPServer::send(const QString& text, quint64 connectionId)
{
    const QPointer<platform::LocalWebSocketConnection> session = m_sessions.value(connectionId);
    if (!session || !session->isOpen()) {
        return false;
    }
    session->sendText(text);
    return true;
}

void BridgeHTTPServer::abort(quint64 connectionId)
{
    if (const QPointer<platform::LocalWebSocketConnection> session = m_sessions.value(connectionId)) {
        session->abort();
    }
}

} // namespace quillmar
