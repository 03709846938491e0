#include "safari-extension/Models/Websocket/WSClientSocket.h"

#include <QJsonObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include "base/QMLogger.h"
#include "safari-extension/Models/JSONValue.h"

namespace quillmar::safari {

using namespace Qt::Literals::StringLiterals;

WSClientSocket::WSClientSocket(const QString& host, const QString& port, QObject* parent)
    : QObject(parent)
    , m_socket(new QWebSocket(Origin.toString(), QWebSocketProtocol::VersionLatest, this))
    , m_openTimeout(new QTimer(this))
{
    connect(m_socket, &QWebSocket::connected, this, &WSClientSocket::connected);
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
        QMLogger::websocket().debug(u"Received event: %{public}@", { u"disconnected"_s });
        ended(m_socket->closeReason(), int(m_socket->closeCode()));
    });
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this](QAbstractSocket::SocketError) {
            QMLogger::websocket().debug(u"Received event: %{public}@", { u"error"_s });
            QMLogger::websocket().debug(u"websocket error: %{public}@", { m_socket->errorString() });
            ended(m_socket->errorString(), int(QWebSocketProtocol::CloseCodeAbnormalDisconnection));
        });
    connect(m_socket, &QWebSocket::textMessageReceived, this, &WSClientSocket::textReceived);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, [](const QByteArray& data) {
        QMLogger::websocket().debug(u"Received event: %{public}@", { u"binary"_s });
        QMLogger::websocket().debug(u"Received data: %{public}d", { data.size() });
    });

    m_openTimeout->setSingleShot(true);
    connect(m_openTimeout, &QTimer::timeout, m_socket, &QWebSocket::abort);
    m_openTimeout->start(RequestTimeoutMs);
    m_socket->open(QUrl(host + u':' + port + u'/'));
}

WSClientSocket::~WSClientSocket()
{
    // Nothing reaches the link from a connection it dropped.
    m_socket->disconnect(this);
    m_socket->abort();
}

void WSClientSocket::send(const QString& text)
{
    m_socket->sendTextMessage(text);
}

void WSClientSocket::disconnect(quint16 closeCode)
{
    m_socket->close(QWebSocketProtocol::CloseCode(closeCode));
}

void WSClientSocket::connected()
{
    m_openTimeout->stop();
    m_isConnected = true;
    m_opened = true;
    QMLogger::websocket().debug(u"Received event: %{public}@", { u"connected"_s });
    // Qt's client keeps the upgrade answer's headers to itself; the line names what it confirmed.
    QMLogger::websocket().debug(u"websocket is connected: %{public}@", { handshakeDescription() });
    if (onOpen) {
        onOpen();
    }
}

QString WSClientSocket::handshakeDescription() const
{
    const QString subprotocol = m_socket->subprotocol();
    const QString protocolText = subprotocol.isEmpty() ? u"nil"_s : QString(u'"' + subprotocol + u'"');
    return u"[\"url\": \""_s + m_socket->requestUrl().toString() + u"\", \"subprotocol\": "_s + protocolText + u']';
}

void WSClientSocket::ended(const QString& reason, int code)
{
    m_isConnected = false;
    if (m_ended) {
        return;
    }
    m_ended = true;
    m_openTimeout->stop();
    QMLogger::websocket().debug(u"websocket is disconnected: %{public}@ with code: %{public}d", { reason, code });
    if (!m_opened) {
        if (onAttemptFailed) {
            onAttemptFailed();
        }
        return;
    }
    if (onClose) {
        onClose(QJsonObject { { QStringLiteral("reason"), reason }, { QStringLiteral("code"), code } });
    }
}

void WSClientSocket::textReceived(const QString& text)
{
    // Frames carry nonces and credentials: only their size is logged.
    QMLogger::websocket().debug(u"Received event: %{public}@", { u"text"_s });
    QMLogger::websocket().debug(u"Received text: %{public}d characters", { text.size() });
    if (onMessage) {
        onMessage(JSONValue::parse(text));
    }
}

} // namespace quillmar::safari
