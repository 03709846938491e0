#include "safari-extension/popover/ui/QMPopover.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "safari-extension/Models/SafariExtensionHandler.h"
#include "safari-extension/popover/ui/QMKeysViewController.h"
#include "safari-extension/popover/ui/SafariExtensionViewController.h"

namespace quillmar::safari {

QMPopover::QMPopover(QMExtensionManager& manager, SafariExtensionHandler& handler, QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , m_handler(handler)
    , m_stack(new QStackedWidget(this))
    , m_status(new SafariExtensionViewController(manager))
    , m_keys(new QMKeysViewController(manager))
{
    setObjectName(QStringLiteral("popover"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_stack);
    m_stack->addWidget(m_status);
    m_stack->addWidget(m_keys);
    setStyleSheet(QStringLiteral("QWidget#popover { border: 1px solid palette(mid); }"));
    connect(m_status, &SafariExtensionViewController::dismissRequested, this, &QWidget::close);
    connect(m_keys, &QMKeysViewController::dismissRequested, this, &QWidget::close);
}

QWidget* QMPopover::currentView() const
{
    return m_stack->currentWidget();
}

void QMPopover::popUp(const QPoint& anchor)
{
    const bool keys = m_handler.popoverViewController() == SafariExtensionHandler::KeysView;
    m_stack->setCurrentWidget(keys ? static_cast<QWidget*>(m_keys) : m_status);
    adjustSize();
    move(anchor.x() - width() / 2, anchor.y());
    show();
}

} // namespace quillmar::safari
