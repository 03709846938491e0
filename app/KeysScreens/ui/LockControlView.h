#pragma once

#include <memory>

#include <QWidget>

#include "app/KeysScreens/KeysScreensServices.h"

class QVBoxLayout;

namespace quillmar {

class AppManager;
class User;

// The home screen's lock control: "Enable All Keys" while any user (not only this one) has a lock,
// otherwise "No Locks" with "Add Lock" for this user. Follows the stored users.
class LockControlView : public QWidget {
    Q_OBJECT

public:
    LockControlView(
        std::shared_ptr<User> user, AppManager& appManager, KeysScreensServices services, QWidget* parent = nullptr);

private:
    void rebuild();

    std::shared_ptr<User> m_user;
    AppManager& m_appManager;
    KeysScreensServices m_services;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    bool m_showsToggle = false;
};

} // namespace quillmar
