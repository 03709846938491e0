#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace quillmar {
class NetworkingClient;
}

namespace quillmar::test {

// A stand-in for the web service: a real HTTP/1.1 server on 127.0.0.1 with a free port, scripted per
// test. Routes answer with JSON, status envelopes, any HTTP status, after a delay, or by dropping the
// connection; every request is captured (method, path, headers, body) for assertions. A request to
// no route gets 404. A TLS handshake (a client using `httpsBaseUrl()`) is answered with plain text,
// so the client's secure connection fails as it does against a server it cannot trust.
class FakeWebService : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QString path;
        // Header names in lower case.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;

        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
        // The body as a JSON object; an empty object when it is not one.
        QJsonObject json() const;
    };

    struct Response {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        bool dropConnection = false;
        // Announced in Content-Length but never sent: the connection closes this many bytes early.
        qint64 missingBytes = 0;
        QList<std::pair<QByteArray, QByteArray>> headers;

        static Response json(const QJsonObject& object, int status = 200);
        // The main service's envelope: {"status": code} plus `fields`.
        static Response envelope(int statusCode, QJsonObject fields = {});
        static Response raw(int status, QByteArray body);
        // Closes the connection without answering.
        static Response dropped();
        Response delayedBy(int milliseconds) const;
        Response withHeader(QByteArray name, QByteArray value) const;
        Response cutShortBy(qint64 bytes) const;
    };

    using Handler = std::function<Response(const Request&)>;

    explicit FakeWebService(QObject* parent = nullptr);
    ~FakeWebService() override;

    quint16 port() const;
    QString baseUrl() const;
    QString httpsBaseUrl() const;

    // The real transport pointed at this service (five-second time-out, no push gateway), behind a
    // monitor that always reports a connection.
    std::shared_ptr<NetworkingClient> makeClient() const;

    void on(const QByteArray& method, const QString& path, Handler handler);
    void on(const QByteArray& method, const QString& path, const Response& response);
    // Answers with the responses in turn; the last one repeats.
    void onSequence(const QByteArray& method, const QString& path, QList<Response> responses);
    // The handler installed for the route, none when there is none; lets a later fake take a route over
    // and pass on what it does not serve.
    Handler handler(const QByteArray& method, const QString& path) const;

    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requestsTo(const QString& path) const;
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requestReceived();

private:
    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Request& request);

    QTcpServer* m_server;
    QHash<QByteArray, QHash<QString, Handler>> m_routes;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace quillmar::test
