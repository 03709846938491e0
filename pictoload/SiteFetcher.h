#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace quillmar::pictoload {

// How the service reaches sites: the TLS settings and, for the tests and the demo only, a map from host
// names to local ports (so tests can serve any host from this machine without touching DNS).
struct SiteAccess {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QHash<QString, quint16> localPorts;
};

// One request's downloads from sites it does not trust. Every transfer is https only, follows at
// most `MaxRedirects` redirects (each to https again), gets `TransferTimeoutMs` and at most
// `MaxBodyBytes` of body; `expire()` ends all of them at once when the request's own time is up.
// Failures throw the finder's PictoloadError, whose kind tells whether the site answered.
class SiteFetcher {
public:
    static constexpr qint64 MaxBodyBytes = 1024 * 1024;
    static constexpr int MaxRedirects = 5;
    static constexpr int TransferTimeoutMs = 10000;

    struct Fetched {
        // Where the body came from, after redirects.
        QUrl url;
        QByteArray body;
    };

    SiteFetcher(QNetworkAccessManager& network, const SiteAccess& access);

    QCoro::Task<Fetched> get(QUrl url);
    // Aborts the transfers under way and fails any later one as timed out.
    void expire();

private:
    // One hop: the body, or the next address when the answer is a redirect.
    QCoro::Task<QByteArray> transfer(const QUrl& url, QUrl& redirect);
    QUrl routed(const QUrl& url) const;

    QNetworkAccessManager& m_network;
    const SiteAccess& m_access;
    QList<QPointer<QNetworkReply>> m_live;
    bool m_expired = false;
};

} // namespace quillmar::pictoload
