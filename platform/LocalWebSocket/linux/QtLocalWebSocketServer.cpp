#include "platform/LocalWebSocket/linux/QtLocalWebSocketServer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <QSocketNotifier>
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

// How long a closed connection's input is still read and dropped, for a client that goes on sending.
constexpr int LingerMs = 2000;

// The end of a connection that we closed with a close frame. Qt closes its descriptor right after
// writing the frame; a socket closed with input still unread (the rest of an oversized message) is
// answered by the kernel with a reset, which reaches a client that is still sending before our frame
// does: it then sees 1006 instead of our close code. A second descriptor of the same socket keeps the
// connection alive past Qt's close: once Qt has let go, the write side is shut (the client reads our
// frame, then the end of the stream) and input is read and dropped until the client closes, or
// `LingerMs` pass.
class LingeringClose final : public QObject {
public:
    LingeringClose(int descriptor, QObject* parent)
        : QObject(parent)
        , m_descriptor(descriptor)
        , m_notifier(descriptor, QSocketNotifier::Read)
    {
        m_notifier.setEnabled(false);
        connect(&m_notifier, &QSocketNotifier::activated, this, &LingeringClose::drain);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &LingeringClose::finish);
    }

    ~LingeringClose() override
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }

    // Once Qt's descriptor is closed, and nothing more of ours can be written.
    void start()
    {
        if (m_started || m_descriptor < 0) {
            return;
        }
        m_started = true;
        ::shutdown(m_descriptor, SHUT_WR);
        m_notifier.setEnabled(true);
        m_timer.start(LingerMs);
        drain();
    }

private:
    void drain()
    {
        char discarded[16 * 1024];
        for (;;) {
            const ssize_t got = ::recv(m_descriptor, discarded, sizeof(discarded), MSG_DONTWAIT);
            if (got > 0) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                return;
            }
            finish(); // the client closed, or the connection failed
            return;
        }
    }

    void finish()
    {
        m_notifier.setEnabled(false);
        m_timer.stop();
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
            m_descriptor = -1;
        }
        deleteLater();
    }

    int m_descriptor;
    QSocketNotifier m_notifier;
    QTimer m_timer;
    bool m_started = false;
};

// Arms a lingering close for `webSocket`, whose connection is `transport`, for the first close frame
// it sends.
void localWebSocketLingerOnClose(QWebSocket* webSocket, QPointer<QTcpSocket> transport, QObject* owner)
{
    auto armed = std::make_shared<bool>(false);
    QObject::connect(webSocket, &QWebSocket::aboutToClose, owner, [transport, owner, armed] {
        if (*armed || !transport || transport->socketDescriptor() < 0) {
            return;
        }
        *armed = true;
        const int descriptor = ::fcntl(int(transport->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0) {
            return;
        }
        auto* lingering = new LingeringClose(descriptor, owner);
        QObject::connect(transport, &QAbstractSocket::disconnected, lingering, &LingeringClose::start);
        QObject::connect(transport, &QObject::destroyed, lingering, &LingeringClose::start);
    });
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
            QMLogger::websocket().error(u"Unable to listen on ::1 port %hu: %{public}@", { port, ipv6->errorString() });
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
    m_upgrading.insert(key, { *peer, socket });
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
        const VerifiedPeer peer = found->peer;
        localWebSocketLingerOnClose(webSocket, found->transport, this);
        m_upgrading.erase(found);
        auto* connection = new QtLocalWebSocketConnection(m_nextId++, webSocket, endpoints, peer, this);
        ++m_openCount;
        connect(connection, &LocalWebSocketConnection::disconnected, this, [this] { --m_openCount; });
        Q_EMIT connected(connection);
    }
}

} // namespace quillmar::platform
