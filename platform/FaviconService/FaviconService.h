#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quillmar::platform {

// The product's icon service, run in a process of its own so that no web page is fetched or parsed
// inside the application: it turns a plain host name into a 128×128 PNG of the site's icon.
class FaviconService {
public:
    virtual ~FaviconService() = default;

    // The PNG bytes of the host's icon. Throws FaviconServiceError when the service refuses or fails;
    // empty bytes mean the service answered with neither an image nor an error.
    virtual QCoro::Task<QByteArray> loadImage(QString host) = 0;
};

} // namespace quillmar::platform
