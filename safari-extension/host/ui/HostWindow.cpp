#include "safari-extension/host/ui/HostWindow.h"

#include <QLabel>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Safari/memory/MemorySafari.h"
#include "safari-extension/Models/SafariExtensionHandler.h"
#include "safari-extension/host/HostScript.h"
#include "safari-extension/popover/ui/QMPopover.h"

namespace quillmar::safari {

HostWindow::HostWindow(HostScript& script, QWidget* parent)
    : QWidget(parent)
    , m_script(script)
    , m_toolbarButton(new QToolButton(this))
    , m_tabBar(new QTabBar(this))
    , m_address(new QLabel(this))
    , m_popover(new QMPopover(script.manager(), script.handler(), this))
{
    setWindowTitle(QStringLiteral("Simulated Safari"));
    resize(760, 480);
    auto* toolbar = new QToolBar(this);
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(m_address);
    toolbar->addWidget(spacer);
    m_toolbarButton->setObjectName(QStringLiteral("extensionToolbarButton"));
    m_toolbarButton->setText(QStringLiteral("Quillmar"));
    m_toolbarButton->setToolTip(QStringLiteral("Quillmar for Safari"));
    toolbar->addWidget(m_toolbarButton);
    m_tabBar->setExpanding(false);
    m_tabBar->setDocumentMode(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_tabBar);
    layout->addStretch(1);

    connect(m_toolbarButton, &QToolButton::clicked, this, &HostWindow::openPopover);
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_tabHandles.size()) {
            m_script.safari().setActiveTab(m_tabHandles[index]);
            const QStringList pages = m_script.safari().pages(m_tabHandles[index]);
            m_address->setText(pages.isEmpty() ? QString() : m_script.safari().pageUrl(pages.first()).toString());
        }
    });
    refreshTabs();
    // The browser validates the toolbar item when the window appears, which starts the extension.
    m_script.handler().validateToolbarItem(nullptr, [](bool, const QString&) {});
}

void HostWindow::refreshTabs()
{
    const QSignalBlocker blocker(m_tabBar);
    while (m_tabBar->count() > 0) {
        m_tabBar->removeTab(0);
    }
    m_tabHandles.clear();
    platform::MemorySafari& safari = m_script.safari();
    int active = -1;
    for (const QString& window : safari.windows()) {
        for (const QString& tab : safari.tabs(window)) {
            const QStringList pages = safari.pages(tab);
            const QUrl url = pages.isEmpty() ? QUrl() : safari.pageUrl(pages.first());
            if (tab == safari.activeTab()) {
                active = int(m_tabHandles.size());
            }
            m_tabHandles.append(tab);
            m_tabBar->addTab(url.host().isEmpty() ? url.toString() : url.host());
        }
    }
    if (active >= 0) {
        m_tabBar->setCurrentIndex(active);
        const QStringList pages = safari.pages(m_tabHandles[active]);
        m_address->setText(pages.isEmpty() ? QString() : safari.pageUrl(pages.first()).toString());
    }
}

void HostWindow::openPopover()
{
    m_script.handler().validateToolbarItem(nullptr, [](bool, const QString&) {});
    m_popover->popUp(m_toolbarButton->mapToGlobal(QPoint(m_toolbarButton->width() / 2, m_toolbarButton->height())));
}

} // namespace quillmar::safari
