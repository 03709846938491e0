#pragma once

#include <memory>

#include "app/MainWindow/MainPasswordListViewModel.h"
#include "app/Shell/ui/TabContainer.h"

namespace quillmar {

namespace platform {
class SettingsStore;
}

// The tab layout's password tab: the user's item list in the tab's own navigation stack.
class PasswordTabView : public TabContainer {
    Q_OBJECT

public:
    PasswordTabView(std::shared_ptr<User> user, MainPasswordListViewModel::Services services,
        std::shared_ptr<platform::SettingsStore> standardDefaults, QWidget* parent = nullptr);

    MainPasswordListViewModel* model() const { return m_model; }

private:
    MainPasswordListViewModel* m_model;
};

} // namespace quillmar
