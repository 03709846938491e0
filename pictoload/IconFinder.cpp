#include "pictoload/IconFinder.h"

#include <vector>

#include <QTimer>

#include "base/QMLogger.h"
#include "pictoload/IconImage.h"
#include "pictoload/IconLinks.h"
#include "pictoload/PictoloadError.h"
#include "platform/FaviconService/PlainHostName.h"

namespace quillmar::pictoload {

namespace {

bool siteUnreachable(const PictoloadError& error)
{
    for (const QStringView kind : platform::PictoloadWire::FinderUnreachableKinds) {
        if (error.name().endsWith(u'.' + kind.toString())) {
            return true;
        }
    }
    return false;
}

} // namespace

IconFinder::IconFinder(QNetworkAccessManager& network, SiteAccess access)
    : m_network(network)
    , m_access(std::move(access))
{
}

QByteArray IconFinder::encode(const QString& host, const QImage& icon, const char* format)
{
    QByteArray png = IconImage::squarePng(icon, format);
    if (png.isEmpty()) {
        QMLogger::pictoload().error(u"Failed to encode image of %s", { host });
        throw PictoloadError::loader(
            platform::PictoloadWire::FailedToEncodeImage, QStringLiteral("The icon could not be encoded"));
    }
    return png;
}

QCoro::Task<QByteArray> IconFinder::loadImage(QString host)
{
    using namespace platform::PictoloadWire;
    // Only a plain host name becomes an address: anything else could name a port, a user or a path.
    const QUrl start(u"https://" + host + u'/', QUrl::StrictMode);
    if (!platform::isPlainHostName(host) || !start.isValid()) {
        QMLogger::pictoload().error(u"Invalid hostname: %s", { host });
        throw PictoloadError::loader(InvalidHostname, QStringLiteral("Invalid hostname"));
    }

    SiteFetcher fetcher(m_network, m_access);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&fetcher] { fetcher.expire(); });
    deadline.start(RequestTimeoutMs);

    SiteFetcher::Fetched page { start, {} };
    try {
        page = co_await fetcher.get(start);
    } catch (const PictoloadError& error) {
        if (siteUnreachable(error)) {
            throw;
        }
        // The site answered without a usable page: its "/favicon.ico" may still be there.
    }

    // All candidates at once: the request's time is shared, not spent one icon after another.
    std::vector<QCoro::Task<SiteFetcher::Fetched>> downloads;
    for (const QUrl& candidate : IconLinks::find(page.body, page.url)) {
        downloads.push_back(fetcher.get(candidate));
    }
    QList<QImage> images;
    bool downloaded = false;
    // A candidate the site's servers never answered for says more than "no icon".
    std::optional<PictoloadError> unreachable;
    for (auto& download : downloads) {
        try {
            const SiteFetcher::Fetched icon = co_await download;
            downloaded = true;
            if (std::optional<QImage> image = IconImage::decode(icon.body)) {
                images.append(std::move(*image));
            }
        } catch (const PictoloadError& error) {
            if (!unreachable && siteUnreachable(error)) {
                unreachable = error;
            }
        }
    }
    if (!downloaded) {
        if (unreachable) {
            throw *unreachable;
        }
        throw PictoloadError::finder(FinderKind::NoIconFound, QStringLiteral("No icon could be downloaded"));
    }
    const std::optional<QImage> largest = IconImage::largest(images);
    if (!largest) {
        QMLogger::pictoload().error(u"No website icon found on %s", { host });
        throw PictoloadError::loader(FailedToLoadFavicon, QStringLiteral("No website icon found"));
    }
    co_return encode(host, *largest);
}

} // namespace quillmar::pictoload
