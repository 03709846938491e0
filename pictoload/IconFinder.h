#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include "pictoload/SiteFetcher.h"

class QNetworkAccessManager;

namespace quillmar::pictoload {

// Turns a host name into its site's icon as a 128×128 PNG: the site's page for its icon links, every
// candidate downloaded, the largest image drawn into the square. Each request fetches afresh (the
// clients cache) and gets `RequestTimeoutMs` in all. Failures throw PictoloadError: the loader's
// codes for a host that is no plain host name (before any traffic), no readable icon or no PNG, the
// finder's for a site that could not be reached or had no icon to download.
class IconFinder {
public:
    static constexpr int RequestTimeoutMs = 20000;

    IconFinder(QNetworkAccessManager& network, SiteAccess access);

    QCoro::Task<QByteArray> loadImage(QString host);

    // The icon as the PNG the clients get; throws FailedToEncodeImage when it cannot be encoded.
    static QByteArray encode(const QString& host, const QImage& icon, const char* format = "PNG");

private:
    QNetworkAccessManager& m_network;
    SiteAccess m_access;
};

} // namespace quillmar::pictoload
