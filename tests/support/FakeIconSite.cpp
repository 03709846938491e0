#include "tests/support/FakeIconSite.h"

#include <QBuffer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QImageWriter>
#include <QSslCertificate>
#include <QSslKey>

#include "tests/support/FreePort.h"

namespace quillmar::test {

namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

struct FakeIconSite::Host {
    QHttpServer server;
    quint16 port = 0;
    QHash<QString, Response> responses;
    QStringList asked;
    // Answers still open (stalled bodies) stay here until the site goes.
    std::vector<std::unique_ptr<QHttpServerResponder>> open;
};

FakeIconSite::Response FakeIconSite::page(const QByteArray& html)
{
    return { 200, html, "text/html; charset=utf-8", {}, Response::Kind::Whole };
}

FakeIconSite::Response FakeIconSite::icon(const QByteArray& bytes, QByteArray contentType)
{
    return { 200, bytes, std::move(contentType), {}, Response::Kind::Whole };
}

FakeIconSite::Response FakeIconSite::redirect(const QByteArray& location, int status)
{
    return { status, {}, "text/plain", location, Response::Kind::Whole };
}

FakeIconSite::Response FakeIconSite::status(int status)
{
    return { status, "status", "text/plain", {}, Response::Kind::Whole };
}

FakeIconSite::Response FakeIconSite::stalled()
{
    return { 200, "\x89PNG", "image/png", {}, Response::Kind::Stalled };
}

FakeIconSite::Response FakeIconSite::unannounced(const QByteArray& body)
{
    return { 200, body, "image/png", {}, Response::Kind::Unannounced };
}

QByteArray FakeIconSite::encoded(QSize size, const char* format, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

QString FakeIconSite::caFile()
{
    return QStringLiteral(QUILLMAR_TEST_FIXTURES_DIR "/icon-site-ca.pem");
}

FakeIconSite::FakeIconSite() = default;
FakeIconSite::~FakeIconSite() = default;

FakeIconSite::Host& FakeIconSite::hostNamed(const QString& name)
{
    std::unique_ptr<Host>& host = m_hosts[name];
    if (host) {
        return *host;
    }
    host = std::make_unique<Host>();
    Host* raw = host.get();
    raw->server.sslSetup(
        QSslCertificate(fixture("icon-site-cert.pem")), QSslKey(fixture("icon-site-key.pem"), QSsl::Ec));
    raw->server.setMissingHandler([raw](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const QString path = request.url().path();
        raw->asked.append(path);
        const auto found = raw->responses.constFind(path);
        if (found == raw->responses.cend()) {
            responder.write(QHttpServerResponder::StatusCode::NotFound);
            return;
        }
        const Response& response = *found;
        const auto status = QHttpServerResponder::StatusCode(response.status);
        switch (response.kind) {
        case Response::Kind::Whole:
            if (response.location.isEmpty()) {
                responder.write(response.body, { { "Content-Type", response.contentType } }, status);
            } else {
                responder.write(response.body,
                    { { "Content-Type", response.contentType }, { "Location", response.location } }, status);
            }
            return;
        case Response::Kind::Stalled:
            responder.writeStatusLine(status);
            responder.writeHeader("Content-Type", response.contentType);
            responder.writeHeader("Content-Length", "100000");
            responder.writeBody(response.body);
            break;
        case Response::Kind::Unannounced:
            responder.writeStatusLine(status);
            responder.writeHeader("Content-Type", response.contentType);
            responder.writeBody(response.body);
            break;
        }
        raw->open.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
    });
    raw->port = raw->server.listen(QHostAddress::LocalHost);
    return *raw;
}

void FakeIconSite::serve(const QString& host, const QString& path, const Response& response)
{
    hostNamed(host).responses.insert(path, response);
}

void FakeIconSite::refuse(const QString& host)
{
    m_refused.insert(host, freeLocalPort());
}

quint16 FakeIconSite::port(const QString& host) const
{
    const auto found = m_hosts.find(host);
    return found == m_hosts.end() ? m_refused.value(host) : found->second->port;
}

QStringList FakeIconSite::requests(const QString& host) const
{
    QStringList asked;
    for (const auto& [name, served] : m_hosts) {
        if (host.isEmpty() || host == name) {
            asked += served->asked;
        }
    }
    return asked;
}

bool FakeIconSite::writeSiteMap(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    for (const auto& [name, served] : m_hosts) {
        file.write(name.toUtf8() + ' ' + QByteArray::number(served->port) + '\n');
    }
    for (auto refused = m_refused.cbegin(); refused != m_refused.cend(); ++refused) {
        file.write(refused.key().toUtf8() + ' ' + QByteArray::number(refused.value()) + '\n');
    }
    return file.flush();
}

} // namespace quillmar::test
