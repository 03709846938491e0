#include "app/Shell/Windows/ui/MainTabView.h"

#include <QIcon>

#include "app/KeysScreens/ui/KeyTabView.h"
#include "app/KeysScreens/ui/LockTabView.h"
#include "app/MainWindow/ui/PasswordTabView.h"
#include "app/Shell/ui/TabContainer.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/Windows/ui/HomeTabView.h"
#include "core/Analytics/AppTracking.h"
#include "core/Analytics/ui/ViewTracking.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

namespace {

QIcon tabSymbol(const QString& name, const QColor& tint)
{
    return QIcon(IconRegistry::any(name, QSize(24, 24), tint));
}

} // namespace

MainTabView::MainTabView(std::shared_ptr<User> user, Services services, QWidget* parent)
    : QTabWidget(parent)
{
    Q_ASSERT_X(services.keys.userStore, "MainTabView", "needs the keys' user store");
    setObjectName(QStringLiteral("mainTabView"));
    const QColor tint = palette().color(QPalette::WindowText);
    // Added in tag order, so a tab's index is its tag.
    addTab(HomeTabView::make(user, services.home), tabSymbol(QStringLiteral("qm.logo"), tint), tr("Home"));
    auto* passwords = new PasswordTabView(user, services.passwords, services.standardDefaults);
    // The password list knows no tracker of its own; its tab reports with the one the other tabs use.
    if (services.keys.tracker) {
        logPageView(passwords, *services.keys.tracker, PageEvent::passwordTab);
    }
    addTab(passwords, tabSymbol(QStringLiteral("ellipsis.rectangle"), tint), tr("Passwords"));
    addTab(new LockTabView(user, services.appManager, services.keys), tabSymbol(QStringLiteral("lock.fill"), tint),
        tr("Locks"));
    addTab(new KeyTabView(user, services.appManager, services.keys), tabSymbol(QStringLiteral("key.horizontal"), tint),
        tr("Keys"));

    const std::shared_ptr<platform::SettingsStore> settings = services.standardDefaults;
    const int stored = settings ? settings->value(ShellSettings::selectedTab) : 0;
    setCurrentIndex(stored >= 0 && stored < count() ? stored : 0);
    connect(this, &QTabWidget::currentChanged, this, [settings](int tag) {
        if (settings && tag >= 0) {
            settings->setValue(ShellSettings::selectedTab, tag);
        }
    });
}

} // namespace quillmar
