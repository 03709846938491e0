#include "core/PasswordScreens/WebsiteIconViewModel.h"

#include <QPointer>

#include "core/PasswordScreens/WebsiteIconLoading.h"

namespace quillmar {

WebsiteIconViewModel::WebsiteIconViewModel(
    std::optional<QUrl> url, bool forceReload, WebsiteIconSources sources, QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_forceReload(forceReload)
    , m_sources(std::move(sources))
{
}

QCoro::Task<> WebsiteIconViewModel::loadImage()
{
    if (!m_sources.loadWebsiteIcon() || !m_url || m_url->isEmpty() || !m_sources.loader) {
        co_return;
    }
    QPointer<WebsiteIconViewModel> self(this);
    // The loader outlives this frame's awaits even if the icon leaves the screen meanwhile.
    const std::shared_ptr<WebsiteIconLoading> loader = m_sources.loader;
    const QString address = m_url->toString(QUrl::FullyEncoded);
    const bool forceReload = m_forceReload;
    try {
        auto loading = loader->image(address);
        std::optional<QImage> image = co_await std::move(loading);
        if (self) {
            self->setImage(std::move(image));
        }
        co_return;
    } catch (...) {
        // A failure keeps the letter icon; it is neither logged nor shown.
    }
    if (!forceReload) {
        co_return;
    }
    try {
        auto reloading = loader->reloadImage(address);
        std::optional<QImage> image = co_await std::move(reloading);
        if (self) {
            self->setImage(std::move(image));
        }
    } catch (...) {
    }
}

void WebsiteIconViewModel::setImage(std::optional<QImage> image)
{
    m_image = std::move(image);
    Q_EMIT imageChanged();
}

} // namespace quillmar
