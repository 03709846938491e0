#pragma once

#include <optional>

#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quillmar {

// What the website icons need of the favicon loader: the icon of a web address, from its cache or the
// favicon service, and a fresh load of it. A load throws when it fails; none means the address has no
// host to load an icon for. Until a loader is registered there is none, and items show letter icons.
class WebsiteIconLoading {
public:
    virtual ~WebsiteIconLoading() = default;

    virtual QCoro::Task<std::optional<QImage>> image(QString url) = 0;
    virtual QCoro::Task<std::optional<QImage>> reloadImage(QString url) = 0;
};

} // namespace quillmar
