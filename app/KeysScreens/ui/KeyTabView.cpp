#include "app/KeysScreens/ui/KeyTabView.h"

#include "app/KeysScreens/ui/KeyDetailView.h"
#include "app/KeysScreens/ui/KeyListView.h"
#include "app/KeysScreens/ui/KeysScreensPages.h"
#include "core/DesignKit/ui/NavigationStack.h"

namespace quillmar {

KeyTabView::KeyTabView(
    std::shared_ptr<User> user, AppManager& appManager, KeysScreensServices services, QWidget* parent)
    : TabContainer(new KeyListView(user, appManager, services), parent)
{
    setObjectName(QStringLiteral("keyTabView"));
    AppManager* manager = &appManager;
    navigationStack()->registerPage<KeyPage>([user, manager, services](const KeyPage& page) -> QWidget* {
        return new KeyDetailView(user, page.key, {}, *manager, services);
    });
}

} // namespace quillmar
