#pragma once

#include <optional>

#include <QImage>
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "core/PasswordScreens/WebsiteIconSources.h"

namespace quillmar {

// Asks the favicon loader for one item's website icon. Nothing is asked while website icons are off,
// without an address or without a loader; a failed load leaves the letter icon (with `forceReload`,
// the loader is asked once more to load afresh). An icon, once loaded, is only ever replaced.
class WebsiteIconViewModel : public QObject {
    Q_OBJECT

public:
    WebsiteIconViewModel(
        std::optional<QUrl> url, bool forceReload, WebsiteIconSources sources, QObject* parent = nullptr);

    const std::optional<QImage>& image() const { return m_image; }
    const std::optional<QUrl>& url() const { return m_url; }
    bool forceReload() const { return m_forceReload; }
    // Read each time an icon is drawn, not observed.
    bool loadWebsiteIcon() const { return m_sources.loadWebsiteIcon(); }

    // Never fails.
    QCoro::Task<> loadImage();

Q_SIGNALS:
    void imageChanged();

private:
    void setImage(std::optional<QImage> image);

    std::optional<QUrl> m_url;
    bool m_forceReload;
    WebsiteIconSources m_sources;
    std::optional<QImage> m_image;
};

} // namespace quillmar
