#include "app/Shell/ui/HomeTabView.h"

#include "app/MainWindow/ui/TabContainer.h"

namespace quillmar {

TabContainer* HomeTabView::make(std::shared_ptr<User> user, HomeView::Services services)
{
    TabContainer* tab = HomeView::inContainer(std::move(user), std::move(services));
    tab->setObjectName(QStringLiteral("homeTabView"));
    return tab;
}

} // namespace quillmar
