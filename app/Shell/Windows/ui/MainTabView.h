#pragma once

#include <memory>

#include <QTabWidget>

#include "app/KeysScreens/KeysScreensServices.h"
#include "app/MainWindow/MainPasswordListViewModel.h"
#include "app/MainWindow/ui/HomeView.h"

namespace quillmar {

class AppManager;

namespace platform {
class SettingsStore;
}

// The tab layout of the main window: "Home", "Passwords", "Locks" and "Keys", tagged 0 to 3. The
// chosen tab's tag is kept under "selectedTab", so a rebuilt layout opens on it. Declared for the
// layouts to come: the window shows the split layout.
class MainTabView : public QTabWidget {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<platform::SettingsStore> standardDefaults;
        HomeView::Services home;
        MainPasswordListViewModel::Services passwords;
        // What the "Locks" and "Keys" tabs' lists take; their lists read the keys' user store, which
        // must be given.
        AppManager& appManager;
        KeysScreensServices keys;
    };

    MainTabView(std::shared_ptr<User> user, Services services, QWidget* parent = nullptr);
};

} // namespace quillmar
