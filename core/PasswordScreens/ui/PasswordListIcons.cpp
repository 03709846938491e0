#include "core/PasswordScreens/ui/PasswordListIcons.h"

#include <QAbstractItemView>

#include "base/QMLogger.h"
#include "core/DesignKit/Sizing.h"
#include "core/Foundation/DetachedTask.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/WebsiteIconLoading.h"
#include "core/PasswordScreens/ui/WebsiteIcon.h"

namespace quillmar {

PasswordListIcons::PasswordListIcons(WebsiteIconSources sources, QAbstractItemView* view)
    : QObject(view)
    , m_sources(std::move(sources))
    , m_view(view)
{
}

std::optional<QPixmap> PasswordListIcons::icon(const QModelIndex& index)
{
    // The setting is read at each paint, so switching it off shows letters at the next repaint.
    if (!m_sources.loader || !m_sources.loadWebsiteIcon()) {
        return std::nullopt;
    }
    const QString url = index.data(PasswordListAdapter::WebsiteRole).toString();
    if (url.isEmpty()) {
        return std::nullopt;
    }
    Entry& entry = m_entries[url];
    if (entry.pixmap || entry.failed) {
        return entry.pixmap;
    }
    if (!entry.waiting.contains(index)) {
        entry.waiting.append(index);
    }
    if (!entry.asked) {
        entry.asked = true;
        runDetached(load(url), QMLogger::generic(), QStringLiteral("Loading a list icon"));
    }
    return std::nullopt;
}

QCoro::Task<> PasswordListIcons::load(QString url)
{
    QPointer<PasswordListIcons> self(this);
    // The loader outlives this frame's awaits even if the list goes meanwhile.
    const std::shared_ptr<WebsiteIconLoading> loader = m_sources.loader;
    std::optional<QImage> image;
    try {
        auto loading = loader->image(url);
        image = co_await std::move(loading);
    } catch (...) {
        // A failure keeps the letter icon; it is neither logged nor shown.
    }
    if (!self) {
        co_return;
    }
    Entry& entry = m_entries[url];
    if (image && !image->isNull()) {
        const qreal ratio = m_view ? m_view->devicePixelRatioF() : 1.0;
        entry.pixmap = websiteicon_detail::roundedIcon(*image, int(Sizing::listIcon), ratio);
    } else {
        entry.failed = true;
    }
    const QList<QPersistentModelIndex> waiting = std::exchange(entry.waiting, {});
    if (entry.pixmap && m_view) {
        for (const QPersistentModelIndex& row : waiting) {
            if (row.isValid()) {
                m_view->update(row);
            }
        }
    }
}

} // namespace quillmar
