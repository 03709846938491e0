#include "app/KeysScreens/ui/LockTabView.h"

#include "app/KeysScreens/ui/KeysScreensPages.h"
#include "app/KeysScreens/ui/LockDetailView.h"
#include "app/KeysScreens/ui/LockListView.h"
#include "core/Analytics/AppTracking.h"
#include "core/DesignKit/ui/NavigationStack.h"

namespace quillmar {

LockTabView::LockTabView(
    std::shared_ptr<User> user, AppManager& appManager, KeysScreensServices services, QWidget* parent)
    : TabContainer(new LockListView(user, appManager, services), parent)
    , m_tracker(services.tracker)
{
    setObjectName(QStringLiteral("lockTabView"));
    AppManager* manager = &appManager;
    navigationStack()->registerPage<LockPage>([user, manager, services](const LockPage& page) -> QWidget* {
        return new LockDetailView(user, page.lock, {}, *manager, services);
    });
}

void LockTabView::showEvent(QShowEvent* event)
{
    TabContainer::showEvent(event);
    if (m_tracker) {
        m_tracker->logPageView(PageEvent::lockTab);
    }
}

} // namespace quillmar
