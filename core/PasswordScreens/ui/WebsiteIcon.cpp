#include "core/PasswordScreens/ui/WebsiteIcon.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>

#include "base/QMLogger.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/Sizing.h"
#include "core/Foundation/DetachedTask.h"
#include "core/PasswordScreens/WebsiteIconViewModel.h"
#include "core/PasswordScreens/ui/WebsiteNameIcon.h"

namespace quillmar {

namespace websiteicon_detail {

QPixmap roundedIcon(const QImage& image, int side, qreal devicePixelRatio)
{
    QPixmap canvas(QSize(side, side) * devicePixelRatio);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), CornerRadius::icon, CornerRadius::icon);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(0, 0, side, side), image);
    return canvas;
}

} // namespace websiteicon_detail

WebsiteIcon::WebsiteIcon(
    const QString& title, std::optional<QUrl> url, bool forceReload, WebsiteIconSources sources, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(new WebsiteIconViewModel(std::move(url), forceReload, std::move(sources), this))
{
    setObjectName(QStringLiteral("websiteIcon"));
    const int side = static_cast<int>(Sizing::listIcon);
    setFixedSize(side, side);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("websiteImage"));
    m_image->setFixedSize(side, side);
    m_letters = new WebsiteNameIcon(title, this);
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_letters);
    stack->addWidget(m_image);
    connect(m_viewModel, &WebsiteIconViewModel::imageChanged, this, &WebsiteIcon::refresh);
    refresh();
}

bool WebsiteIcon::showsWebsiteImage() const
{
    return m_viewModel->loadWebsiteIcon() && m_viewModel->image().has_value() && !m_viewModel->image()->isNull();
}

void WebsiteIcon::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The setting is read whenever the icon is drawn anew, so switching it off shows letters again.
    refresh();
    runDetached(m_viewModel->loadImage(), QMLogger::generic(), QStringLiteral("Loading a website icon"));
}

void WebsiteIcon::refresh()
{
    auto* stack = static_cast<QStackedLayout*>(layout());
    if (showsWebsiteImage()) {
        m_image->setPixmap(websiteicon_detail::roundedIcon(*m_viewModel->image(), width(), devicePixelRatioF()));
        stack->setCurrentWidget(m_image);
    } else {
        stack->setCurrentWidget(m_letters);
    }
}

} // namespace quillmar
