#include "app/KeysScreens/ui/LockTabView.h"

#include "app/KeysScreens/ui/KeysScreensPages.h"
#include "app/KeysScreens/ui/LockDetailView.h"
#include "app/KeysScreens/ui/LockListView.h"
#include "core/Analytics/AppTracking.h"
#include "core/Analytics/ui/ViewTracking.h"
#include "core/DesignKit/ui/NavigationStack.h"

namespace quillmar {

LockTabView::LockTabView(
    std::shared_ptr<User> user, AppManager& appManager, KeysScreensServices services, QWidget* parent)
    : TabContainer(new LockListView(user, appManager, services), parent)
{
    setObjectName(QStringLiteral("lockTabView"));
    if (services.tracker) {
        logPageView(this, *services.tracker, PageEvent::lockTab);
    }
    AppManager* manager = &appManager;
    navigationStack()->registerPage<LockPage>([user, manager, services](const LockPage& page) -> QWidget* {
        return new LockDetailView(user, page.lock, {}, *manager, services);
    });
}

} // namespace quillmar
