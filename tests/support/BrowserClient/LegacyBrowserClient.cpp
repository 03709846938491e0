#include "tests/support/BrowserClient/LegacyBrowserClient.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>

#include "tests/support/BrowserClient/BrowserCrypto.h"

namespace quillmar::test {

LegacyBrowserClient::LegacyBrowserClient(QString origin, QObject* parent)
    : QObject(parent)
    , m_origin(std::move(origin))
{
}

LegacyBrowserClient::~LegacyBrowserClient()
{
    if (m_socket) {
        m_socket->abort();
    }
}

bool LegacyBrowserClient::connectTo(quint16 port)
{
    m_socket = std::make_unique<QWebSocket>(m_origin);
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this,
        [this](const QString& text) { m_incoming.append(QJsonDocument::fromJson(text.toUtf8()).object()); });
    QEventLoop loop;
    connect(m_socket.get(), &QWebSocket::connected, &loop, &QEventLoop::quit);
    connect(m_socket.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    m_socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
    loop.exec();
    return isConnected();
}

bool LegacyBrowserClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void LegacyBrowserClient::sendRaw(const QString& text)
{
    m_socket->sendTextMessage(text);
}

void LegacyBrowserClient::send(const QString& command, const std::optional<QJsonValue>& data)
{
    QJsonObject frame { { QStringLiteral("command"), command } };
    if (data) {
        frame.insert(QStringLiteral("data"), *data);
    }
    sendRaw(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void LegacyBrowserClient::lockAuth(const QString& version)
{
    send(QStringLiteral("lock-auth-request"),
        QJsonObject { { QStringLiteral("version"), version },
            { QStringLiteral("nonce"), QString::fromLatin1(BrowserCrypto::randomBytes(16).toHex()) } });
}

bool LegacyBrowserClient::waitForFrames(int count)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(m_socket.get(), &QWebSocket::textMessageReceived, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    connect(m_socket.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    while (m_incoming.size() < count && deadline.isActive() && isConnected()) {
        loop.exec();
    }
    return m_incoming.size() >= count;
}

QList<QJsonObject> LegacyBrowserClient::receive(int count)
{
    waitForFrames(count);
    QList<QJsonObject> frames = m_incoming.mid(0, count);
    m_incoming.remove(0, frames.size());
    return frames;
}

std::optional<QJsonObject> LegacyBrowserClient::waitForCommand(const QString& command)
{
    for (qsizetype seen = 0;; ++seen) {
        if (!waitForFrames(static_cast<int>(seen + 1))) {
            return std::nullopt;
        }
        if (m_incoming.at(seen).value(QStringLiteral("command")).toString() == command) {
            return m_incoming.takeAt(seen);
        }
    }
}

} // namespace quillmar::test
