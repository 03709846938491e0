#include "safari-extension/popover/ui/QMKeysViewController.h"

#include <QGraphicsOpacityEffect>
#include <QJsonArray>

#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/popover/KeyPages.h"
#include "safari-extension/popover/ui/PopoverActions.h"
#include "safari-extension/popover/ui/PopoverLook.h"
#include "safari-extension/popover/ui/QMAddKeyViewController.h"
#include "safari-extension/popover/ui/QMEmptyButton.h"
#include "safari-extension/popover/ui/QMKeyCustomLayout.h"
#include "safari-extension/popover/ui/QMKeyInfoViewController.h"

namespace quillmar::safari {

QMKeysViewController::QMKeysViewController(QMExtensionManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_customLayout(new QMKeyCustomLayout(this))
    , m_leftImage(new QMEmptyButton(QString(), this))
    , m_rightImage(new QMEmptyButton(QString(), this))
{
    setObjectName(QStringLiteral("QMKeysViewController"));
    setFixedSize(ViewWidth, ViewHeight);
    setAutoFillBackground(true);
    setPalette(PopoverLook::palette());

    auto* quillmarsTab = new QMEmptyButton(QStringLiteral("Quillmars"), this);
    auto* passwordsTab = new QMEmptyButton(QStringLiteral("Passwords"), this);
    auto* close = new QMEmptyButton(QString(), this);
    close->setIcon(PopoverLook::symbolIcon(QStringLiteral("xmark.circle"), 16));
    close->setIconSize(QSize(16, 16));
    close->setAccessibleName(QStringLiteral("Close"));
    quillmarsTab->setObjectName(QStringLiteral("quillmarsTab"));
    passwordsTab->setObjectName(QStringLiteral("passwordsTab"));
    close->setObjectName(QStringLiteral("closePopup"));
    quillmarsTab->setGeometry(40, 8, 100, 28);
    passwordsTab->setGeometry(150, 8, 100, 28);
    close->setGeometry(ViewWidth - 30, 8, 24, 24);
    m_leftImage->setObjectName(QStringLiteral("leftImage"));
    m_rightImage->setObjectName(QStringLiteral("rightImage"));
    m_leftImage->setIcon(PopoverLook::symbolIcon(QStringLiteral("chevron.left"), 22));
    m_rightImage->setIcon(PopoverLook::symbolIcon(QStringLiteral("chevron.right"), 22));
    m_leftImage->setAccessibleName(QStringLiteral("Previous page"));
    m_rightImage->setAccessibleName(QStringLiteral("Next page"));
    for (QMEmptyButton* arrow : { m_leftImage, m_rightImage }) {
        arrow->setIconSize(QSize(22, 22));
    }
    m_leftImage->setGeometry(0, 110, 30, 40);
    m_rightImage->setGeometry(ViewWidth - 30, 110, 30, 40);
    // The strip is clipped to its page: tiles of other pages lie outside it.
    m_customLayout->setGeometry((ViewWidth - QMKeyCustomLayout::StripWidth) / 2, 50, QMKeyCustomLayout::StripWidth,
        QMKeyInfoViewController::TileHeight + 40);

    connect(quillmarsTab, &QPushButton::clicked, this, [this] { PopoverActions::openApp(m_manager, QString()); });
    connect(passwordsTab, &QPushButton::clicked, this,
        [this] { PopoverActions::openApp(m_manager, QStringLiteral("password-manager")); });
    connect(close, &QPushButton::clicked, this, &QMKeysViewController::dismissRequested);
    connect(m_leftImage, &QPushButton::clicked, this, &QMKeysViewController::clickedLeftArrow);
    connect(m_rightImage, &QPushButton::clicked, this, &QMKeysViewController::clickedRightArrow);
}

QList<QMKeyInfoViewController*> QMKeysViewController::keyTiles() const
{
    QList<QMKeyInfoViewController*> tiles;
    for (const QPointer<QWidget>& view : m_customLayout->childViews()) {
        if (auto* tile = qobject_cast<QMKeyInfoViewController*>(view.data())) {
            tiles.append(tile);
        }
    }
    return tiles;
}

void QMKeysViewController::reloadKeys()
{
    m_customLayout->clear();
    const auto openApp = [this](const QString& page) { PopoverActions::openApp(m_manager, page); };
    const QMLink* link = m_manager.websocketWrapper();
    const QJsonArray entries = link ? link->pairedQuillmarsData() : QJsonArray();
    for (const QJsonValue& entry : entries) {
        auto* tile = new QMKeyInfoViewController(openApp);
        tile->show(entry);
        m_customLayout->add(tile);
    }
    m_customLayout->add(new QMAddKeyViewController(openApp));
    // A page that the keys no longer reach is not shown empty.
    m_customLayout->setCurrentPage(KeyPages::clampedPage(m_customLayout->currentPage(), entries.size() + 1));
    m_customLayout->layoutChildren();
    updateArrows();
}

void QMKeysViewController::updateArrows()
{
    const auto [left, right] = KeyPages::arrowOpacity(m_customLayout->currentPage(), m_customLayout->pageCount());
    m_leftOpacity = left;
    m_rightOpacity = right;
    setOpacity(m_leftImage, left);
    setOpacity(m_rightImage, right);
    // Only an arrow at full opacity leads anywhere, and only there does its focus ring show: a faded or
    // hidden one is left out of Tab (a click still reaches it). The focus on an arrow that just faded
    // moves to the other one, which now leads back.
    const bool leftLeads = left == 1.0;
    const bool rightLeads = right == 1.0;
    m_leftImage->setFocusPolicy(leftLeads ? Qt::TabFocus : Qt::NoFocus);
    m_rightImage->setFocusPolicy(rightLeads ? Qt::TabFocus : Qt::NoFocus);
    if (m_rightImage->hasFocus() && !rightLeads && leftLeads) {
        m_leftImage->setFocus(Qt::TabFocusReason);
    } else if (m_leftImage->hasFocus() && !leftLeads && rightLeads) {
        m_rightImage->setFocus(Qt::TabFocusReason);
    }
}

void QMKeysViewController::setOpacity(QWidget* widget, double opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

void QMKeysViewController::clickedLeftArrow()
{
    m_customLayout->previousPage();
    updateArrows();
}

void QMKeysViewController::clickedRightArrow()
{
    m_customLayout->nextPage();
    updateArrows();
}

void QMKeysViewController::showEvent(QShowEvent* event)
{
    PopoverActions::popupShown(m_manager);
    reloadKeys();
    QWidget::showEvent(event);
}

void QMKeysViewController::hideEvent(QHideEvent* event)
{
    PopoverActions::popupHidden(m_manager);
    QWidget::hideEvent(event);
}

} // namespace quillmar::safari
