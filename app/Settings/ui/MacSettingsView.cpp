#include "app/Settings/ui/MacSettingsView.h"

#include <QIcon>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/DesignKit/ui/BannerHost.h"

namespace quillmar {

MacSettingsView::MacSettingsView(QWidget* general, QWidget* extension, NotificationCenter& center, Clock& clock,
    WindowOpener* opener, QWidget* parent)
    : QWidget(parent)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("settings"));
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->addTab(general, QIcon::fromTheme(QStringLiteral("preferences-system")), tr("General"));
    m_tabs->addTab(extension, QIcon::fromTheme(QStringLiteral("application-x-addon")), tr("Extension"));
    m_tabs->setCurrentIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    // Made last, so it lies over the pages, under the tab bar.
    m_banner = new BannerHost(this, center, clock, opener);
    m_banner->setKeepsClearOfHeader(true);
}

void MacSettingsView::addDebugTab(QWidget* debug)
{
    m_tabs->addTab(debug, QIcon::fromTheme(QStringLiteral("tools-report-bug")), tr("Debug"));
}

} // namespace quillmar
