#pragma once

#include <memory>

#include "app/MainWindow/ui/HomeView.h"

namespace quillmar {

class TabContainer;

// The tab layout's home tab: the user's home view in the tab's own navigation stack.
class HomeTabView {
public:
    HomeTabView() = delete;

    static TabContainer* make(std::shared_ptr<User> user, HomeView::Services services);
};

} // namespace quillmar
