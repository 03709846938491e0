#pragma once

#include <memory>

#include "app/KeysScreens/KeysScreensServices.h"
#include "app/Shell/ui/TabContainer.h"

namespace quillmar {

class AppManager;
class User;

// The "Locks" tab: the user's lock list in the tab frame, where a chosen lock's detail is pushed.
// Reports the page view "lockTab" each time it shows.
class LockTabView : public TabContainer {
    Q_OBJECT

public:
    LockTabView(
        std::shared_ptr<User> user, AppManager& appManager, KeysScreensServices services, QWidget* parent = nullptr);
};

} // namespace quillmar
