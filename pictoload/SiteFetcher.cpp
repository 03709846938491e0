#include "pictoload/SiteFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include "pictoload/PictoloadError.h"

namespace quillmar::pictoload {

namespace {

// Aborting finishes a reply at once, which would resume its awaiting coroutine inside the signal
// handler that aborts it; queued, the handler returns first.
void abortLater(QNetworkReply* reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

PictoloadError networkError(const QNetworkReply& reply)
{
    const QString text = reply.errorString();
    switch (reply.error()) {
    case QNetworkReply::HostNotFoundError:
        return PictoloadError::finder(FinderKind::HostNotFound, text);
    case QNetworkReply::SslHandshakeFailedError:
        return PictoloadError::finder(FinderKind::TlsFailed, text);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return PictoloadError::finder(FinderKind::TimedOut, text);
    default:
        return PictoloadError::finder(FinderKind::ConnectionFailed, text);
    }
}

} // namespace

SiteFetcher::SiteFetcher(QNetworkAccessManager& network, const SiteAccess& access)
    : m_network(network)
    , m_access(access)
{
}

void SiteFetcher::expire()
{
    m_expired = true;
    for (const QPointer<QNetworkReply>& reply : std::as_const(m_live)) {
        if (reply) {
            abortLater(reply);
        }
    }
}

QUrl SiteFetcher::routed(const QUrl& url) const
{
    const auto port = m_access.localPorts.constFind(url.host().toLower());
    if (port == m_access.localPorts.cend()) {
        return url;
    }
    QUrl local = url;
    local.setHost(QStringLiteral("127.0.0.1"));
    local.setPort(*port);
    return local;
}

QCoro::Task<SiteFetcher::Fetched> SiteFetcher::get(QUrl url)
{
    for (int redirects = 0;; ++redirects) {
        if (url.scheme() != u"https") {
            throw PictoloadError::finder(FinderKind::InsecureRedirect, QStringLiteral("Not an https address"));
        }
        QUrl next;
        QByteArray body = co_await transfer(url, next);
        if (next.isEmpty()) {
            co_return Fetched { url, std::move(body) };
        }
        if (redirects == MaxRedirects) {
            throw PictoloadError::finder(FinderKind::TooManyRedirects, QStringLiteral("Too many redirects"));
        }
        url = next;
    }
}

QCoro::Task<QByteArray> SiteFetcher::transfer(const QUrl& url, QUrl& redirect)
{
    if (m_expired) {
        throw PictoloadError::finder(FinderKind::TimedOut, QStringLiteral("The request took too long"));
    }
    QNetworkRequest request(routed(url));
    // Redirects are followed here, one checked hop at a time, so each goes through the same rules.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setSslConfiguration(m_access.tls);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        m_network.get(request), [](QNetworkReply* r) { r->deleteLater(); });
    m_live.append(reply.get());

    bool tooLarge = false;
    bool timedOut = false;
    {
        // Destroyed before the reply: no handler outlives the transfer.
        QObject watch;
        const auto checkSize = [&tooLarge, raw = reply.get()] {
            const qint64 announced = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (!tooLarge && (announced > MaxBodyBytes || raw->bytesAvailable() > MaxBodyBytes)) {
                tooLarge = true;
                abortLater(raw);
            }
        };
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &watch, checkSize);
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &watch, checkSize);
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &watch, [&timedOut, raw = reply.get()] {
            timedOut = true;
            abortLater(raw);
        });
        timer.start(TransferTimeoutMs);
        co_await reply.get();
    }
    m_live.removeAll(reply.get());

    if (tooLarge) {
        throw PictoloadError::finder(FinderKind::TooLarge, QStringLiteral("The answer is too large"));
    }
    if (timedOut || m_expired) {
        throw PictoloadError::finder(FinderKind::TimedOut, QStringLiteral("The site took too long"));
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        throw networkError(*reply);
    }
    if (status >= 300 && status < 400) {
        const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
        if (location.isValid() && !location.isEmpty()) {
            redirect = url.resolved(location);
            co_return QByteArray();
        }
    }
    if (status < 200 || status >= 300) {
        throw PictoloadError::finder(FinderKind::HttpStatus, QStringLiteral("The site answered %1").arg(status));
    }
    QByteArray body = reply->readAll();
    if (body.size() > MaxBodyBytes) {
        throw PictoloadError::finder(FinderKind::TooLarge, QStringLiteral("The answer is too large"));
    }
    co_return body;
}

} // namespace quillmar::pictoload
