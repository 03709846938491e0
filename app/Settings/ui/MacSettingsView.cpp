#include "app/Settings/ui/MacSettingsView.h"

#include <QIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/DesignKit/ui/AccessibleInterfaces.h"
#include "core/DesignKit/ui/BannerHost.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

namespace macsettings_detail {

// A tab's symbol from the application's own set, in the colour of the tab's text, so that the tabs
// look the same in a session without an icon theme.
QIcon tabSymbol(const QString& name, const QWidget& widget)
{
    return QIcon(IconRegistry::symbol(
        name, QSize(16, 16), widget.palette().color(QPalette::WindowText), widget.devicePixelRatioF()));
}

} // namespace macsettings_detail

MacSettingsView::MacSettingsView(QWidget* general, QWidget* extension, NotificationCenter& center, Clock& clock,
    WindowOpener* opener, QWidget* parent)
    : QWidget(parent)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("settings"));
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    // Its tab bar is the stop; the tab widget, which frames the whole page, is none of its own. (A
    // widget hands its focus policy on to its focus proxy, the tab bar: that one takes Tab again.)
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_tabs->tabBar()->setFocusPolicy(Qt::TabFocus);
    // Its current tab reports the focus only while the bar has it.
    AccessibleInterfaces::adoptTabBar(*m_tabs->tabBar());
    m_tabs->addTab(general, macsettings_detail::tabSymbol(QStringLiteral("gear"), *this), tr("General"));
    m_tabs->addTab(
        extension, macsettings_detail::tabSymbol(QStringLiteral("puzzlepiece.extension"), *this), tr("Extension"));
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
    m_tabs->addTab(debug, macsettings_detail::tabSymbol(QStringLiteral("ladybug"), *this), tr("Debug"));
}

} // namespace quillmar
