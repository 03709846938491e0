#pragma once

#include <memory>

#include <QWidget>

#include "app/KeysScreens/KeysScreensServices.h"

class QVBoxLayout;

namespace quillmar {

class AppManager;
class Key;
class User;

// The user's keys in the user's order, each opening its detail on the navigation stack around the
// list, then "Add Key"; without keys only a placeholder with "Add Key". Titled "Your Keys"; reports
// the page view "keysTab" each time it shows. Follows the user's keys as they change.
class KeyListView : public QWidget {
    Q_OBJECT

public:
    KeyListView(
        std::shared_ptr<User> user, AppManager& appManager, KeysScreensServices services, QWidget* parent = nullptr);

Q_SIGNALS:
    // A key's row was chosen (its page was pushed when a stack shows the list).
    void keyChosen(std::shared_ptr<quillmar::Key> key);

private:
    void rebuild();
    void addKey();

    std::shared_ptr<User> m_user;
    AppManager& m_appManager;
    KeysScreensServices m_services;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};

} // namespace quillmar
