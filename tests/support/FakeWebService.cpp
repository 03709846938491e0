#include "tests/support/FakeWebService.h"

#include <memory>

#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "core/Networking/NetworkingClient.h"
#include "core/Networking/ServerConfiguration.h"
#include "core/Networking/WebRequestPerformer.h"
#include "tests/support/ScriptedRequestPerformer.h"

namespace quillmar::test {

namespace {

constexpr char TlsHandshakeRecord = 0x16;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

QJsonObject FakeWebService::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeWebService::Response FakeWebService::Response::json(const QJsonObject& object, int status)
{
    return { status, QJsonDocument(object).toJson(QJsonDocument::Compact), 0, false, 0, {} };
}

FakeWebService::Response FakeWebService::Response::envelope(int statusCode, QJsonObject fields)
{
    fields.insert(QStringLiteral("status"), statusCode);
    return json(fields);
}

FakeWebService::Response FakeWebService::Response::raw(int status, QByteArray body)
{
    return { status, std::move(body), 0, false, 0, {} };
}

FakeWebService::Response FakeWebService::Response::dropped()
{
    return { 0, {}, 0, true, 0, {} };
}

FakeWebService::Response FakeWebService::Response::delayedBy(int milliseconds) const
{
    Response delayed = *this;
    delayed.delayMs = milliseconds;
    return delayed;
}

FakeWebService::Response FakeWebService::Response::withHeader(QByteArray name, QByteArray value) const
{
    Response changed = *this;
    changed.headers.append({ std::move(name), std::move(value) });
    return changed;
}

FakeWebService::Response FakeWebService::Response::cutShortBy(qint64 bytes) const
{
    Response changed = *this;
    changed.missingBytes = bytes;
    return changed;
}

FakeWebService::FakeWebService(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        qFatal("The fake web service cannot listen: %s", qPrintable(m_server->errorString()));
    }
    connect(m_server, &QTcpServer::newConnection, this, &FakeWebService::accept);
}

FakeWebService::~FakeWebService()
{
    // Sockets are children and die after the members; their last signals must not reach this object.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        socket->disconnect(this);
        delete socket;
    }
}

quint16 FakeWebService::port() const
{
    return m_server->serverPort();
}

QString FakeWebService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString FakeWebService::httpsBaseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

void FakeWebService::on(const QByteArray& method, const QString& path, Handler handler)
{
    m_routes[method][path] = std::move(handler);
}

void FakeWebService::on(const QByteArray& method, const QString& path, const Response& response)
{
    on(method, path, [response](const Request&) { return response; });
}

FakeWebService::Handler FakeWebService::handler(const QByteArray& method, const QString& path) const
{
    return m_routes.value(method).value(path);
}

void FakeWebService::onSequence(const QByteArray& method, const QString& path, QList<Response> responses)
{
    auto remaining = std::make_shared<QList<Response>>(std::move(responses));
    on(method, path, [remaining](const Request&) {
        return remaining->size() > 1 ? remaining->takeFirst() : remaining->constFirst();
    });
}

QList<FakeWebService::Request> FakeWebService::requestsTo(const QString& path) const
{
    QList<Request> matching;
    for (const Request& request : m_requests) {
        if (request.path == path) {
            matching.append(request);
        }
    }
    return matching;
}

void FakeWebService::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeWebService::read(QTcpSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (buffer.startsWith(TlsHandshakeRecord)) {
        socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    request.path = QString::fromUtf8(requestLine.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
    }
    const qsizetype length = request.header("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    m_requests.append(request);
    answer(socket, request);
    Q_EMIT requestReceived();
}

void FakeWebService::answer(QTcpSocket* socket, const Request& request)
{
    const Handler handler = m_routes.value(request.method).value(request.path);
    const Response response = handler ? handler(request) : Response::raw(404, "{\"status\":-64}");
    const QPointer<QTcpSocket> target(socket);
    QTimer::singleShot(response.delayMs, this, [target, response] {
        if (!target) {
            return;
        }
        if (response.dropConnection) {
            target->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
            + "\r\nContent-Type: application/json\r\nConnection: close\r\n";
        if (response.status != 204) {
            head += "Content-Length: " + QByteArray::number(response.body.size() + response.missingBytes) + "\r\n";
        }
        for (const auto& [name, value] : response.headers) {
            head += name + ": " + value + "\r\n";
        }
        target->write(head + "\r\n" + (response.status == 204 ? QByteArray() : response.body));
        target->disconnectFromHost();
    });
}

std::shared_ptr<NetworkingClient> FakeWebService::makeClient() const
{
    return std::make_shared<NetworkingClient>(
        std::make_shared<WebRequestPerformer>(ServerConfiguration { baseUrl(), std::chrono::seconds(5), std::nullopt }),
        std::make_shared<FixedNetworkMonitor>(true));
}

} // namespace quillmar::test
