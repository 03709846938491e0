#pragma once

#include <map>
#include <memory>

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class QHttpServer;
class QHttpServerResponder;

namespace quillmar::test {

// Websites for the icon service, served from this machine: one https server per host on a free
// port of 127.0.0.1 (so a page's "/favicon.ico" is that host's), with a certificate signed by the
// committed test CA. Each host answers its scripted paths and 404 otherwise, and records the paths
// asked. `writeSiteMap` writes the "host port" lines the icon service's developer builds read.
class FakeIconSite {
public:
    struct Response {
        enum class Kind { Whole, Stalled, Unannounced };
        int status = 200;
        QByteArray body;
        QByteArray contentType;
        QByteArray location;
        Kind kind = Kind::Whole;
    };

    static Response page(const QByteArray& html);
    static Response icon(const QByteArray& bytes, QByteArray contentType = "image/png");
    static Response redirect(const QByteArray& location, int status = 302);
    static Response status(int status);
    // Headers, then a few bytes of a body it never finishes.
    static Response stalled();
    // The body without announcing its length.
    static Response unannounced(const QByteArray& body);

    // An image of `size` in `format` ("PNG", "ICO", "GIF", "JPEG", "WEBP"), one colour.
    static QByteArray encoded(QSize size, const char* format, QColor color = Qt::darkCyan);
    // The test CA's certificate, for the service's --ca-file.
    static QString caFile();

    FakeIconSite();
    ~FakeIconSite();

    void serve(const QString& host, const QString& path, const Response& response);
    // The host's traffic goes to a port no one listens on.
    void refuse(const QString& host);
    quint16 port(const QString& host) const;
    // Paths asked of `host`, in order; every host's when none is given.
    QStringList requests(const QString& host = {}) const;
    bool writeSiteMap(const QString& path) const;

private:
    struct Host;
    Host& hostNamed(const QString& host);

    std::map<QString, std::unique_ptr<Host>> m_hosts;
    QHash<QString, quint16> m_refused;
};

} // namespace quillmar::test
