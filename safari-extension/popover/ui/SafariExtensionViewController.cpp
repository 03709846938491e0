#include "safari-extension/popover/ui/SafariExtensionViewController.h"

#include <QLabel>

#include "core/DesignKit/ui/ActivityIndicator.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMLink.h"
#include "safari-extension/popover/PopoverStatus.h"
#include "safari-extension/popover/ui/PopoverActions.h"
#include "safari-extension/popover/ui/PopoverLook.h"
#include "safari-extension/popover/ui/QMCustomButton.h"

namespace quillmar::safari {

SafariExtensionViewController::SafariExtensionViewController(QMExtensionManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_titleLabel(new QLabel(this))
    , m_subtitleLabel(new QLabel(this))
    , m_primaryButton(new QMCustomButton(QStringLiteral("Open Quillmar"), this))
{
    setObjectName(QStringLiteral("SafariExtensionViewController"));
    setFixedSize(ViewWidth, ViewHeight);
    setAutoFillBackground(true);
    setPalette(PopoverLook::palette());
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_primaryButton->setObjectName(QStringLiteral("primaryButton"));
    for (QLabel* label : { m_titleLabel, m_subtitleLabel }) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
    }
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setGeometry(20, 16, ViewWidth - 40, 56);
    m_subtitleLabel->setGeometry(fromBottom(20, 30, ViewWidth - 40, 107));
    m_primaryButton->setGeometry(fromBottom(75, 24, ViewWidth - 150, 32));
    connect(m_primaryButton, &QPushButton::clicked, this, &SafariExtensionViewController::buttonClicked);
    connect(&m_manager, &QMExtensionManager::popupMessageShown, this, &SafariExtensionViewController::updateStatus);

    m_isReady = true;
    updateStatus(m_manager.popupMessage());
}

QRect SafariExtensionViewController::fromBottom(double x, double y, double width, double height)
{
    return QRectF(x, ViewHeight - y - height, width, height).toRect();
}

void SafariExtensionViewController::updateStatus(const QJsonValue& message)
{
    if (!m_isReady) {
        return;
    }
    delete m_loadingImageView;

    const QMLink* link = m_manager.websocketWrapper();
    const bool prompt = link && link->authenticated() && !m_manager.licenseAgreement().isAccepted();
    const PopoverStatus status = prompt ? PopoverStatus::agreementPrompt() : PopoverStatus::forMessage(message);
    m_primaryButton->setVisible(status.showsButton);
    m_primaryButton->setEnabled(status.showsButton);
    const QRect subtitle = fromBottom(0, status.subtitleY, 0, status.subtitleHeight);
    m_subtitleLabel->setGeometry(m_subtitleLabel->x(), subtitle.y(), m_subtitleLabel->width(), subtitle.height());
    if (status.closesPopover && isVisible()) {
        Q_EMIT dismissRequested();
    }
    if (status.keepsTexts) {
        return;
    }
    m_titleLabel->setText(status.title);
    m_subtitleLabel->setText(status.subtitle);
    if (status.showsConnectingImage) {
        m_loadingImageView = new ActivityIndicator(this);
        m_loadingImageView->setObjectName(QStringLiteral("loadingImageView"));
        const QRectF frame = PopoverStatus::connectingImageFrame(ViewWidth);
        m_loadingImageView->setGeometry(fromBottom(frame.x(), frame.y(), frame.width(), frame.height()));
        m_loadingImageView->show();
    }
}

void SafariExtensionViewController::buttonClicked()
{
    PopoverActions::openApp(m_manager, QStringLiteral("safari-setup"));
}

void SafariExtensionViewController::showEvent(QShowEvent* event)
{
    PopoverActions::popupShown(m_manager);
    QWidget::showEvent(event);
}

void SafariExtensionViewController::hideEvent(QHideEvent* event)
{
    PopoverActions::popupHidden(m_manager);
    QWidget::hideEvent(event);
}

} // namespace quillmar::safari
