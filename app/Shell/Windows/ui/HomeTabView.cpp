#include "app/Shell/Windows/ui/HomeTabView.h"

#include "app/Shell/ui/TabContainer.h"

namespace quillmar {

TabContainer* HomeTabView::make(std::shared_ptr<User> user, HomeView::Services services)
{
    TabContainer* tab = HomeView::inContainer(std::move(user), std::move(services));
    tab->setObjectName(QStringLiteral("homeTabView"));
    return tab;
}

} // namespace quillmar
