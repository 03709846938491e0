#include "app/BridgeServers/WebSocketServer.h"

#include <qcoro/qcorofuture.h>

#include "app/BridgeProtocol/WebSocketBroadcastMessage.h"
#include "app/BridgeProtocol/WebSocketBroadcastProtocol.h"
#include "app/BridgeProtocol/WebSocketErrorResponse.h"
#include "app/BridgeProtocol/WebSocketHandlerProtocolV3.h"
#include "app/BridgeServers/BridgeHTTPServer.h"
#include "app/BridgeServers/PeerCheckQueue.h"
#include "app/BridgeServers/PeerVerification.h"
#include "app/BridgeServers/PortVerifierProtocol.h"
#include "base/QMLogger.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/DebuggingSupport.h"
#include "core/Foundation/DetachedTask.h"
#include "platform/LocalWebSocket/LocalWebSocketConnection.h"
#include "platform/LocalWebSocket/LocalWebSocketServer.h"

namespace quillmar {

WebSocketServer::WebSocketServer(quint16 listenPort, std::unique_ptr<platform::LocalWebSocketServer> localServer,
    std::shared_ptr<PortVerifierProtocol> verifier, std::shared_ptr<const PeerVerification> peerVerification,
    HandlerFactory handlerFactory, Clock& clock, std::shared_ptr<const DebuggingSupport> debugging, QObject* parent)
    : BridgeHTTPServerHandler(parent)
    , m_listenPort(listenPort)
    , m_server(new BridgeHTTPServer(listenPort, std::move(localServer), this))
    , m_verifier(verifier)
    , m_peerChecks(std::make_unique<PeerCheckQueue>(std::move(peerVerification), std::move(verifier)))
    , m_handlerFactory(std::move(handlerFactory))
    , m_debugging(std::move(debugging))
    , m_clock(clock)
    , m_retryTimer(clock.createTimer(this))
{
    m_server->setHandler(this);
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &Timer::timeout, this, &WebSocketServer::start);
}

WebSocketServer::~WebSocketServer() = default;

void WebSocketServer::start()
{
    try {
        m_server->start();
        m_retryDelay = FirstRetryDelay;
    } catch (const std::exception& error) {
        // The socket layer's reason ("The bound address is already in use") holds nothing private.
        QMLogger::websocket().error(
            u"Unable to start server on port %hu: %{public}@", { m_listenPort, LogArgument(error) });
        // The port may be held by a program that is about to quit (a previous run of ours, say).
        m_retryTimer->start(m_retryDelay);
        m_retryDelay = std::min(m_retryDelay * 2, LongestRetryDelay);
    }
}

bool WebSocketServer::isListening() const
{
    return m_server->isListening();
}

std::optional<int> WebSocketServer::verifyHeaders(const platform::LocalHttpRequestHead& request)
{
    if (request.endpoints.peerAddress.isNull()) {
        return 403;
    }
    const QMLogger& logger = QMLogger::websocket();
    if (const std::optional<QString> origin = request.header(QStringLiteral("origin"))) {
        logger.info(u"Found origin: %{public}s", { *origin });
        if (m_verifier->isValid(*origin)) {
            return std::nullopt;
        }
        logger.error(u"Invalid header: %{public}s", { *origin });
        return 401;
    }
    // Header names only: values may carry cookies or other secrets of the client.
    logger.info(u"Origin not found in header: %s", { QStringList(request.headers.keys()).join(u", ") });
    return 403;
}

QCoro::Task<std::optional<platform::VerifiedPeer>> WebSocketServer::verifyPeer(platform::SocketEndpoints endpoints)
{
    // Port 0 is what the socket layer reports when it cannot tell the peer's port.
    if (endpoints.peerPort == 0) {
        QMLogger::websocket().error(u"Couldn't get peer port.");
        co_return std::nullopt;
    }
    QMLogger::websocket().info(u"Peer port: %hu", { endpoints.peerPort });
    QFuture<std::optional<platform::VerifiedPeer>> future = m_peerChecks->check(endpoints);
    std::optional<platform::VerifiedPeer> peer = co_await future;
    if (!peer) {
        QMLogger::websocket().error(u"Browser signature not valid.");
    }
    co_return peer;
}

void WebSocketServer::onConnected(platform::LocalWebSocketConnection* session)
{
    const platform::VerifiedPeer peer = session->peer();
    const platform::SocketEndpoints endpoints = session->endpoints();
    Connection connection { peer.name, peer.pid, endpoints,
        m_handlerFactory(peer.name, endpoints.peerPort, peer.program) };
    if (!connection.handler) {
        session->abort();
        return;
    }
    QMLogger::websocket().info(u"onConnected: %{public}s", { connection.text() });
    const quint64 connectionId = session->id();
    m_connections.insert(connectionId, std::move(connection));
    // A program that never sends a text is checked again all the same, before it is sent anything.
    Timer* recheck = m_clock.createTimer(this);
    recheck->setSingleShot(true);
    connect(recheck, &Timer::timeout, this, [this, connectionId] { recheckTimeReached(connectionId); });
    recheck->start(RecheckDelay);
    m_recheckTimers.insert(connectionId, recheck);
}

void WebSocketServer::recheckTimeReached(quint64 connectionId)
{
    dropRecheckTimer(connectionId);
    if (m_connections.contains(connectionId)) {
        runDetached(
            confirmPeer(connectionId, Recheck::Timed), QMLogger::websocket(), QStringLiteral("Checking a peer again"));
    }
}

void WebSocketServer::dropRecheckTimer(quint64 connectionId)
{
    if (Timer* timer = m_recheckTimers.take(connectionId)) {
        timer->stop();
        // It may be the one firing now.
        timer->deleteLater();
    }
}

void WebSocketServer::didReceive(const QString& text, quint64 connectionId)
{
    const auto connection = m_connections.constFind(connectionId);
    if (connection == m_connections.cend()) {
        return;
    }
    if (connection->textsChecked) {
        runDetached(receive(text, connectionId), QMLogger::websocket(), QStringLiteral("Handling a message"));
        return;
    }
    const auto held = m_heldTexts.find(connectionId);
    if (held != m_heldTexts.end()) {
        held->append(text);
        return;
    }
    // A timed check that passed before proves nothing about who holds the socket now.
    m_heldTexts.insert(connectionId, { text });
    runDetached(
        confirmPeer(connectionId, Recheck::FirstText), QMLogger::websocket(), QStringLiteral("Checking a peer again"));
}

QCoro::Task<> WebSocketServer::confirmPeer(quint64 connectionId, Recheck recheck)
{
    const QPointer<WebSocketServer> self(this);
    QFuture<std::optional<platform::VerifiedPeer>> future
        = m_peerChecks->check(m_connections.value(connectionId).endpoints, PeerVerification::Check::again);
    const std::optional<platform::VerifiedPeer> peer = co_await future;
    if (!self) {
        co_return;
    }
    const auto connection = m_connections.find(connectionId);
    if (connection == m_connections.end()) {
        m_heldTexts.remove(connectionId);
        co_return;
    }
    // Every check must pass, the one of the first text and the one after `RecheckDelay` alike,
    // whichever ends first.
    if (!peer) {
        QMLogger::websocket().error(u"Browser signature not valid.");
        m_heldTexts.remove(connectionId);
        dropRecheckTimer(connectionId);
        m_connections.erase(connection);
        m_server->abort(connectionId);
        co_return;
    }
    connection->confirmed = true;
    if (recheck != Recheck::FirstText) {
        co_return;
    }
    connection->textsChecked = true;
    const QStringList texts = m_heldTexts.take(connectionId);
    for (const QString& text : texts) {
        runDetached(receive(text, connectionId), QMLogger::websocket(), QStringLiteral("Handling a message"));
    }
}

QCoro::Task<> WebSocketServer::receive(QString text, quint64 connectionId)
{
    const QPointer<WebSocketServer> self(this);
    // The handler stays alive for this request even if its connection closes meanwhile.
    const auto connection = m_connections.constFind(connectionId);
    if (connection == m_connections.cend() || !connection->handler) {
        co_return;
    }
    const std::shared_ptr<WebSocketHandlerProtocol> handler = connection->handler;
    QStringList replies;
    std::exception_ptr failure;
    try {
        auto handling = handler->handle(text);
        replies = co_await handling;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        sendErrorReply(WebSocketErrorResponse::statusFor(failure), text, connectionId);
        co_return;
    }
    if (!m_connections.contains(connectionId)) {
        co_return;
    }
    for (const QString& reply : std::as_const(replies)) {
        m_server->send(reply, connectionId);
    }
}

void WebSocketServer::sendErrorReply(const WebSocketError& status, const QString& text, quint64 connectionId)
{
    if (!m_connections.contains(connectionId)) {
        return;
    }
    const QString reply = WebSocketErrorResponse::forFrame(status, text).text();
    if (m_debugging) {
        m_debugging->logWebSocket(status.userMessage(), reply);
    }
    m_server->send(reply, connectionId);
}

void WebSocketServer::broadcast(const WebSocketBroadcastProtocol& broadcast)
{
    const QString command = rawValue(broadcast.command()).toString();
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        if (!it->confirmed) {
            QMLogger::websocket().info(u"Broadcast %s: %{public}s is not checked again yet", { command, it->text() });
            continue;
        }
        const auto* encrypted = dynamic_cast<const WebSocketHandlerProtocolV3*>(it->handler.get());
        const std::optional<EncryptionKey2> key = encrypted ? encrypted->encryptionKey() : std::nullopt;
        if (!key) {
            QMLogger::websocket().error(u"Broadcast %s: Connection is not authenticated yet", { command });
            continue;
        }
        QByteArray frame;
        try {
            frame = WebSocketBroadcastMessage::encrypted(broadcast, *key);
        } catch (const std::exception& error) {
            // One connection's failure must not cost the others their message.
            QMLogger::websocket().error(
                u"Broadcast %s: sealing for %{public}s failed: %@", { command, it->text(), LogArgument(error) });
            continue;
        }
        m_server->send(QString::fromUtf8(frame), it.key());
    }
}

void WebSocketServer::broadcastText(const QString& text)
{
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        if (it->confirmed) {
            m_server->send(text, it.key());
        }
    }
}

void WebSocketServer::onDisconnected(quint64 connectionId)
{
    if (const auto connection = m_connections.constFind(connectionId);
        connection != m_connections.cend() && connection->handler) {
        // Its requests outlive the connection (they hold the handler); whatever they wait for a person
        // to answer is given up.
        connection->handler->connectionClosed();
    }
    m_connections.remove(connectionId);
    m_heldTexts.remove(connectionId);
    dropRecheckTimer(connectionId);
}

} // namespace quillmar
