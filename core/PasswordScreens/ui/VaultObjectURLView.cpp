#include "core/PasswordScreens/ui/VaultObjectURLView.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/Foundation/URLUtil.h"

namespace quillmar {

VaultObjectURLView::Opener VaultObjectURLView::desktopOpener()
{
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

VaultObjectURLView::VaultObjectURLView(
    const QString& title, const QString& url, bool isURL, Pasteboard& pasteboard, Opener openURL, QWidget* parent)
    : VaultObjectItemViewContainer(title, url, new QWidget, pasteboard, parent)
    , m_url(url)
    , m_isURL(isURL)
    , m_openURL(std::move(openURL))
{
    auto* row = new QHBoxLayout(content());
    row->setContentsMargins(0, 0, 0, 0);
    m_text = new QLabel(url, content());
    m_text->setObjectName(QStringLiteral("fieldValue"));
    m_text->setTextFormat(Qt::PlainText);
    row->addWidget(m_text, 1);
    if (m_isURL) {
        const QString openTitle = QStringLiteral("Open ") + title;
        m_open = new QToolButton(content());
        m_open->setObjectName(QStringLiteral("openButton"));
        m_open->setAutoRaise(true);
        m_open->setToolTip(openTitle);
        m_open->setAccessibleName(openTitle);
        m_open->setIcon(IconRegistry::symbol(
            QStringLiteral("safari"), QSize(16, 16), colorOf(ColorName::accentColor), devicePixelRatioF()));
        connect(m_open, &QToolButton::clicked, this, &VaultObjectURLView::open);
        row->addWidget(m_open);
    }
    // The address follows the pointer even where the frame's own highlight does not.
    connect(this, &VaultObjectItemViewContainer::hoveredChanged, this, &VaultObjectURLView::refreshColor);
    refreshColor();
}

void VaultObjectURLView::open()
{
    if (const std::optional<QUrl> address = URLUtil::secureWebAddress(m_url); address && m_openURL) {
        m_openURL(*address);
    }
}

void VaultObjectURLView::refreshColor()
{
    QPalette palette = m_text->palette();
    QColor color = colorOf(ColorName::primary);
    if (underMouse() || isHovered()) {
        color = colorOf(ColorName::accentColor);
    } else if (m_isURL) {
        color = colorOf(ColorName::blue);
    }
    palette.setColor(QPalette::WindowText, color);
    m_text->setPalette(palette);
}

} // namespace quillmar
