#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"

#include <sys/socket.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include "base/QMLogger.h"
#include "platform/LocalWebSocket/LocalWebSocketError.h"
#include "platform/LocalWebSocket/linux/QtLocalWebSocketConnection.h"

namespace quillmar::platform {

namespace {

QByteArray localWebSocketReason(int status)
{
    switch (status) {
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    default:
        return "Error";
    }
}

// A browser that restores many tabs connects many times at once; with Qt's backlog of 50 the
// connections past it wait a second for their SYN to be sent again. The kernel caps it at somaxconn.
QTcpServer* localWebSocketListener(QObject* parent)
{
    auto* listener = new QTcpServer(parent);
    listener->setListenBacklogSize(SOMAXCONN);
    return listener;
}

SocketEndpoints localWebSocketEndpoints(const QAbstractSocket& socket)
{
    return { socket.localAddress(), socket.localPort(), socket.peerAddress(), socket.peerPort() };
}

} // namespace

struct QtLocalWebSocketServer::Pending {
    QTimer headTimer;
    bool checkingPeer = false;
};

QtLocalWebSocketServer::QtLocalWebSocketServer(int headTimeoutMs, QObject* parent)
    : LocalWebSocketServer(parent)
    , m_headTimeoutMs(headTimeoutMs)
    , m_webSocketServer(new QWebSocketServer(QStringLiteral("Quillmar"), QWebSocketServer::NonSecureMode, this))
{
    m_webSocketServer->setHandshakeTimeout(headTimeoutMs);
    m_webSocketServer->setMaxPendingConnections(1000);
    connect(m_webSocketServer, &QWebSocketServer::newConnection, this, &QtLocalWebSocketServer::upgraded);
}

QtLocalWebSocketServer::~QtLocalWebSocketServer() = default;

void QtLocalWebSocketServer::setRequestFilter(RequestFilter filter)
{
    m_filter = std::move(filter);
}

void QtLocalWebSocketServer::setPeerCheck(PeerCheck check)
{
    m_peerCheck = std::move(check);
}

void QtLocalWebSocketServer::listen(quint16 port)
{
    if (isListening()) {
        return;
    }
    QTcpServer* ipv4 = localWebSocketListener(this);
    if (!ipv4->listen(QHostAddress::LocalHost, port)) {
        const QString reason = ipv4->errorString();
        delete ipv4;
        throw LocalWebSocketError(reason);
    }
    // A server that failed earlier may be listening on ::1 already.
    for (QTcpServer* listener : m_listeners) {
        delete listener;
    }
    m_listeners = { ipv4 };
    if (!m_loggedIpv6Failure) {
        QTcpServer* ipv6 = localWebSocketListener(this);
        if (ipv6->listen(QHostAddress::LocalHostIPv6, port)) {
            m_listeners.push_back(ipv6);
        } else {
            // Hosts without IPv6 are common; 127.0.0.1 alone serves every browser, so this is said
            // once and never tried again.
            m_loggedIpv6Failure = true;
            QMLogger::websocket().error(u"Unable to listen on ::1 port %hu: %@", { port, ipv6->errorString() });
            delete ipv6;
        }
    }
    for (QTcpServer* listener : m_listeners) {
        connect(listener, &QTcpServer::newConnection, this, [this, listener] { acceptFrom(listener); });
    }
}

bool QtLocalWebSocketServer::isListening() const
{
    return !m_listeners.empty() && m_listeners.front()->isListening();
}

int QtLocalWebSocketServer::pendingCount() const
{
    return static_cast<int>(m_pending.size() + m_upgrading.size());
}

int QtLocalWebSocketServer::openCount() const
{
    return m_openCount;
}

void QtLocalWebSocketServer::acceptFrom(QTcpServer* listener)
{
    while (QTcpSocket* socket = listener->nextPendingConnection()) {
        // Bounded until the upgrade: an unverified client cannot make us buffer more than its head.
        socket->setReadBufferSize(HeadLimit * 2);
        auto pending = std::make_shared<Pending>();
        m_pending.insert(socket, pending);
        pending->headTimer.setSingleShot(true);
        connect(&pending->headTimer, &QTimer::timeout, socket, [socket] { socket->abort(); });
        pending->headTimer.start(m_headTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspectHead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        if (socket->bytesAvailable() > 0) {
            inspectHead(socket);
        }
    }
}

void QtLocalWebSocketServer::inspectHead(QTcpSocket* socket)
{
    const auto pending = m_pending.value(socket);
    if (!pending || pending->checkingPeer) {
        return;
    }
    const QByteArray head = socket->peek(HeadLimit + 1);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > HeadLimit) {
            socket->abort();
        }
        return;
    }
    if (end + 4 > HeadLimit) {
        socket->abort();
        return;
    }
    pending->headTimer.stop();
    std::optional<LocalHttpRequestHead> request = LocalHttpRequestHead::parse(head.left(end + 4));
    if (!request) {
        socket->abort();
        return;
    }
    request->endpoints = localWebSocketEndpoints(*socket);
    if (m_filter) {
        if (const std::optional<int> status = m_filter(*request)) {
            refuse(socket, *status);
            return;
        }
    }
    if (request->path != u"/") {
        refuse(socket, 404);
        return;
    }
    pending->checkingPeer = true;
    checkPeerThenUpgrade(QPointer<QTcpSocket>(socket), request->endpoints);
}

void QtLocalWebSocketServer::refuse(QTcpSocket* socket, int status)
{
    m_pending.remove(socket);
    disconnect(socket, nullptr, this, nullptr);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + localWebSocketReason(status)
        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

QCoro::Task<> QtLocalWebSocketServer::checkPeerThenUpgrade(QPointer<QTcpSocket> socket, SocketEndpoints endpoints)
{
    const QPointer<QtLocalWebSocketServer> self(this);
    std::optional<VerifiedPeer> peer;
    try {
        if (m_peerCheck) {
            auto check = m_peerCheck(endpoints);
            peer = co_await check;
        }
    } catch (const std::exception& error) {
        QMLogger::websocket().error(u"Peer check of %{public}s failed: %@", { endpoints.text(), LogArgument(error) });
        peer.reset();
    }
    if (!self) {
        co_return;
    }
    if (!socket) {
        co_return;
    }
    if (!peer || socket->state() != QAbstractSocket::ConnectedState) {
        socket->abort();
        forget(socket);
        co_return;
    }
    m_pending.remove(socket);
    disconnect(socket, nullptr, this, nullptr);
    const QString key = endpoints.text();
    m_upgrading.insert(key, *peer);
    connect(socket, &QTcpSocket::disconnected, this, [this, key] { m_upgrading.remove(key); });
    socket->setReadBufferSize(0);
    // Each reply is one small frame written at once. With Nagle's algorithm a reply that follows
    // another still unacknowledged waits for the browser's delayed ACK, up to 40 ms.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_webSocketServer->handleConnection(socket);
}

void QtLocalWebSocketServer::forget(QTcpSocket* socket)
{
    if (m_pending.remove(socket)) {
        disconnect(socket, nullptr, this, nullptr);
        socket->deleteLater();
    }
}

void QtLocalWebSocketServer::upgraded()
{
    while (QWebSocket* webSocket = m_webSocketServer->nextPendingConnection()) {
        const SocketEndpoints endpoints { webSocket->localAddress(), webSocket->localPort(), webSocket->peerAddress(),
            webSocket->peerPort() };
        const auto found = m_upgrading.constFind(endpoints.text());
        if (found == m_upgrading.constEnd()) {
            webSocket->abort();
            webSocket->deleteLater();
            continue;
        }
        const VerifiedPeer peer = *found;
        m_upgrading.erase(found);
        auto* connection = new QtLocalWebSocketConnection(m_nextId++, webSocket, endpoints, peer, this);
        ++m_openCount;
        connect(connection, &LocalWebSocketConnection::disconnected, this, [this] { --m_openCount; });
        Q_EMIT connected(connection);
    }
}

} // namespace quillmar::platform
