#include "safari-extension/popover/ui/QMPopover.h"

#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "safari-extension/Models/SafariExtensionHandler.h"
#include "safari-extension/popover/ui/PopoverLook.h"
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
    setPalette(PopoverLook::palette());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_stack);
    m_stack->addWidget(m_status);
    m_stack->addWidget(m_keys);
    connect(m_status, &SafariExtensionViewController::dismissRequested, this, &QWidget::close);
    connect(m_keys, &QMKeysViewController::dismissRequested, this, &QWidget::close);
}

QWidget* QMPopover::currentView() const
{
    return m_stack->currentWidget();
}

// The frame is painted rather than styled: a style sheet here would stop the screens' light palette
// from reaching their labels, which would then take the desktop's text colour.
void QMPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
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
