#pragma once

#include <memory>

#include "app/KeysScreens/KeysScreensServices.h"
#include "app/Shell/ui/TabContainer.h"

namespace quillmar {

class AppManager;
class User;

// The "Keys" tab: the user's key list in the tab frame, where a chosen key's detail is pushed.
class KeyTabView : public TabContainer {
    Q_OBJECT

public:
    KeyTabView(
        std::shared_ptr<User> user, AppManager& appManager, KeysScreensServices services, QWidget* parent = nullptr);
};

} // namespace quillmar
