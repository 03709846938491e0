#include "tests/support/BrowserClient/BrowserClient.h"

#include <utility>

#include <QEventLoop>
#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>

#include "tests/support/BrowserClient/BrowserCrypto.h"

namespace quillmar::test {

namespace {

QJsonObject browserSealed(const QByteArray& key, const QByteArray& plaintext)
{
    const QByteArray nonce = BrowserCrypto::randomBytes(16);
    return QJsonObject {
        { QStringLiteral("encryptedData"), QString::fromLatin1(BrowserCrypto::seal(key, nonce, plaintext).toBase64()) },
        { QStringLiteral("nonce"), QString::fromLatin1(nonce.toBase64()) },
    };
}

std::optional<QByteArray> browserOpened(const QByteArray& key, const QJsonObject& sealed)
{
    try {
        return BrowserCrypto::open(key,
            QByteArray::fromBase64(sealed.value(QStringLiteral("nonce")).toString().toLatin1()),
            QByteArray::fromBase64(sealed.value(QStringLiteral("encryptedData")).toString().toLatin1()),
            QByteArray::fromBase64(sealed.value(QStringLiteral("extraAuthenticatedData")).toString().toLatin1()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString browserText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QJsonObject BrowserClient::Reply::json() const
{
    return data ? QJsonDocument::fromJson(*data).object() : QJsonObject {};
}

BrowserClient::BrowserClient(QString origin, QObject* parent)
    : QObject(parent)
    , m_origin(std::move(origin))
{
}

BrowserClient::~BrowserClient()
{
    if (m_socket) {
        m_socket->abort();
    }
}

bool BrowserClient::connectTo(quint16 port)
{
    m_socket = std::make_unique<QWebSocket>(m_origin);
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this,
        [this](const QString& text) { m_incoming.append(text); });
    QEventLoop loop;
    connect(m_socket.get(), &QWebSocket::connected, &loop, &QEventLoop::quit);
    connect(m_socket.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    m_socket->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
    loop.exec();
    return isConnected();
}

bool BrowserClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

BrowserClient::Reply BrowserClient::decode(const QString& text) const
{
    Reply reply;
    reply.envelope = QJsonDocument::fromJson(text.toUtf8()).object();
    reply.status = reply.envelope.value(QStringLiteral("status")).toInt();
    const QJsonValue data = reply.envelope.value(QStringLiteral("data"));
    if (m_sessionKey && data.isObject() && data.toObject().contains(QStringLiteral("encryptedData"))) {
        reply.data = browserOpened(*m_sessionKey, data.toObject());
    } else if (data.isObject()) {
        reply.data = QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact);
    }
    return reply;
}

std::optional<QString> BrowserClient::waitForFrame(const std::function<bool(const QJsonObject&)>& matches, int waitMs)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(m_socket.get(), &QWebSocket::textMessageReceived, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    connect(m_socket.get(), &QWebSocket::disconnected, &loop, &QEventLoop::quit);
    deadline.start(waitMs);
    while (true) {
        while (!m_incoming.isEmpty()) {
            const QString text = m_incoming.takeFirst();
            if (matches(QJsonDocument::fromJson(text.toUtf8()).object())) {
                return text;
            }
            m_broadcasts.append(decode(text));
        }
        if (!deadline.isActive() || !isConnected()) {
            return std::nullopt;
        }
        loop.exec();
    }
}

std::optional<BrowserClient::Reply> BrowserClient::exchange(
    const QString& version, std::optional<QByteArray> publicKey, std::optional<QString> senderId)
{
    const BrowserCrypto keyPair;
    QJsonObject frame {
        { QStringLiteral("command"), QStringLiteral("app-auth-request") },
        { QStringLiteral("data"),
            QJsonObject {
                { QStringLiteral("version"), version },
                { QStringLiteral("publicKey"),
                    QString::fromLatin1(publicKey.value_or(keyPair.publicKey()).toBase64()) },
                { QStringLiteral("nonce"), QString::fromLatin1(BrowserCrypto::randomBytes(16).toHex()) },
            } },
    };
    if (senderId) {
        frame.insert(QStringLiteral("senderId"), *senderId);
    }
    m_socket->sendTextMessage(browserText(frame));
    const std::optional<QString> text = waitForFrame(
        [](const QJsonObject& object) {
            return object.value(QStringLiteral("command")).toString() == QStringLiteral("app-auth-request");
        },
        timeoutMs);
    if (!text) {
        return std::nullopt;
    }
    Reply reply;
    reply.envelope = QJsonDocument::fromJson(text->toUtf8()).object();
    reply.status = reply.envelope.value(QStringLiteral("status")).toInt();
    if (reply.status != 0) {
        return reply;
    }
    const QJsonObject data = reply.envelope.value(QStringLiteral("data")).toObject();
    const QByteArray applicationKey
        = QByteArray::fromBase64(data.value(QStringLiteral("publicKey")).toString().toLatin1());
    // An extension takes nothing but the uncompressed point.
    if (applicationKey.size() != 65 || applicationKey.at(0) != '\x04') {
        reply.status = -1;
        return reply;
    }
    const QByteArray key = keyPair.sharedSecret(applicationKey);
    const std::optional<QByteArray> users = browserOpened(key, data.value(QStringLiteral("users")).toObject());
    if (!users) {
        reply.status = -1;
        return reply;
    }
    m_sessionKey = key;
    m_applicationPublicKey = applicationKey;
    reply.data = QByteArray("{\"users\":") + *users + '}';
    return reply;
}

std::optional<BrowserClient::Reply> BrowserClient::request(
    const QString& command, std::optional<QJsonObject> payload, std::optional<QString> senderId)
{
    QJsonObject frame { { QStringLiteral("command"), command } };
    if (senderId) {
        frame.insert(QStringLiteral("senderId"), *senderId);
    }
    if (payload && m_sessionKey) {
        frame.insert(QStringLiteral("data"),
            browserSealed(*m_sessionKey, QJsonDocument(*payload).toJson(QJsonDocument::Compact)));
    }
    m_socket->sendTextMessage(browserText(frame));
    const std::optional<QString> text = waitForFrame(
        [&](const QJsonObject& object) {
            if (object.value(QStringLiteral("command")).toString() != command) {
                return false;
            }
            return !senderId || object.value(QStringLiteral("senderId")).toString() == *senderId;
        },
        timeoutMs);
    if (!text) {
        return std::nullopt;
    }
    return decode(*text);
}

std::optional<BrowserClient::Reply> BrowserClient::sendRaw(const QString& text)
{
    m_socket->sendTextMessage(text);
    const std::optional<QString> answer = waitForFrame([](const QJsonObject&) { return true; }, timeoutMs);
    if (!answer) {
        return std::nullopt;
    }
    return decode(*answer);
}

QList<BrowserClient::Reply> BrowserClient::takeBroadcasts()
{
    for (const QString& text : std::exchange(m_incoming, {})) {
        m_broadcasts.append(decode(text));
    }
    return std::exchange(m_broadcasts, {});
}

bool BrowserClient::waitForBroadcast(int waitMs)
{
    if (!m_broadcasts.isEmpty() || !m_incoming.isEmpty()) {
        return true;
    }
    waitForFrame([](const QJsonObject&) { return false; }, waitMs);
    return !m_broadcasts.isEmpty();
}

} // namespace quillmar::test
